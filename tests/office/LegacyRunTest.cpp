// Whole runs over documents in older and other formats, made by LibreOffice
// from small packages at test time. One office serves the whole suite: each
// start costs seconds.
#include <gtest/gtest.h>

#include <memory>

#include "app/Application.h"
#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/ReportRecorder.h"
#include "support/RunStateGuard.h"
#include "support/TempFolder.h"
#include "word/Document.h"

namespace tarnwick::office {
namespace {

using testing::DocxContent;
using testing::readFile;
using testing::TempFolder;
using testing::writeDocx;
using text::u16;

constexpr const char* kNoOffice = "LibreOffice is not installed (no soffice on PATH); install libreoffice-writer-nogui";

struct Report {
    bool failed;
    std::u16string reason;
    int32_t bodyCount;
};

class LegacyRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (OfficeConverter::findSoffice({})) sOffice = OfficeConverter::shared({});
    }
    static void TearDownTestSuite() { sOffice.reset(); }

    void SetUp() override {
        project().IsScanFolder = true;
        project().StartFolder = dir.u16("docs");
        project().FileType = u"*.doc;*.dot;*.rtf;*.odt;*.wri";
        std::filesystem::create_directories(dir / "docs");
        app.Items().Add(u"old", u"new", u"Normal Search", false, false, false, false, true, false, false, false, false,
                        false, false, false, false, false, false, u"Item-1");
    }
    // A document in another format, written by LibreOffice from a small package.
    // Skips the test when LibreOffice cannot run here.
    void legacyDoc(std::filesystem::path& target, const std::string& name, std::string_view filter,
                   const std::optional<std::string>& password = std::nullopt) {
        const auto source = dir / ("source-" + name + ".docx");
        writeDocx(source, DocxContent{{"The old mill", "stands by the river"}});
        target = dir / "docs" / name;
        const Conversion c = sOffice->convert(source, target, filter, password, password.has_value());
        if (c.failure == ConversionFailure::NotInstalled) GTEST_SKIP() << c.message;
        ASSERT_TRUE(c.ok()) << c.message;
    }

    // The document's text as LibreOffice reads it back, through a package.
    std::u16string textOf(const std::filesystem::path& file, const std::optional<std::string>& password = {}) {
        const auto package = dir / "reread.docx";
        const Conversion c = sOffice->convert(file, package, "MS Word 2007 XML", password);
        if (!c.ok()) return u"(unreadable: " + u16(c.message) + u")";
        word::Document doc(package, u"", u"");
        return doc.Range().Text();
    }

    std::vector<Report> run(bool searchOnly = false) {
        WordConnector connector;
        RunSettings runSettings = settings;
        runSettings.mode = searchOnly ? RunMode::SearchOnly : RunMode::Replace;
        connector.setRunSettings(runSettings);
        testing::ReportRecorder recorder(connector);
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
        // Each document is reported twice; the first report carries its counts and failure.
        std::vector<Report> reports;
        for (size_t i = 0; i < recorder.reports.size(); i += 2) {
            const ReportEvent& r = recorder.reports[i];
            reports.push_back({r.failed, r.reason, testing::countsOf(r, 0).BodyCount});
        }
        return reports;
    }

    clsProjectWord& project() { return app.CurrentProject(); }

    static inline std::shared_ptr<OfficeConverter> sOffice;
    testing::RunStateGuard runState;
    TempFolder dir{TempFolder::ProgramFolder};
    Application app;
    RunSettings settings;
};

struct FormatCase {
    const char* name;
    const char* filter;
};

class LegacyFormatRunTest : public LegacyRunTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(LegacyFormatRunTest, ReplacesInTheOwnFormatAndSearchesTheResult) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::filesystem::path file;
    legacyDoc(file, GetParam().name, GetParam().filter);
    if (HasFatalFailure() || IsSkipped()) return;
    const auto replaced = run();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_FALSE(replaced[0].failed) << text::toUtf8(replaced[0].reason);
    EXPECT_EQ(replaced[0].bodyCount, 1);
    // Still the document's own format: LibreOffice reads it with the replacement and the rest intact.
    EXPECT_EQ(textOf(file), u"The new mill\rstands by the river\r");

    const std::string bytes = readFile(file);
    (*app.Items().begin())->FindWhat = u"new";
    const auto searched = run(true);
    ASSERT_EQ(searched.size(), 1u);
    EXPECT_FALSE(searched[0].failed);
    EXPECT_EQ(searched[0].bodyCount, 1);
    EXPECT_EQ(readFile(file), bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, LegacyFormatRunTest,
                         ::testing::Values(FormatCase{"mill.doc", "MS Word 97"},
                                           FormatCase{"mill.rtf", "Rich Text Format"},
                                           FormatCase{"mill.odt", "writer8"}),
                         [](const auto& info) { return std::string(info.param.name).substr(5); });

TEST_F(LegacyRunTest, AWrongPasswordFailsAndTheRightOneKeepsTheDocumentEncrypted) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::filesystem::path file;
    legacyDoc(file, "locked.doc", "MS Word 97", "right");
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string bytes = readFile(file);
    project().PasswordForOpen = u"wrong";
    auto reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_EQ(reports[0].reason, u"The password is incorrect");
    EXPECT_EQ(readFile(file), bytes);

    project().PasswordForOpen = u"right";
    reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].failed) << text::toUtf8(reports[0].reason);
    EXPECT_EQ(textOf(file, "right"), u"The new mill\rstands by the river\r");
    EXPECT_NE(textOf(file).find(u"unreadable"), std::u16string::npos) << "saved without its encryption";
}

// Neither of these needs LibreOffice: both fail before it would be asked.
TEST_F(LegacyRunTest, AFormatThatCannotBeWrittenBackFailsAReplacingRun) {
    const auto file = dir.write("docs/old.wri", "old text");
    const auto reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_NE(reports[0].reason.find(u"cannot be saved in its own format"), std::u16string::npos);
    EXPECT_EQ(readFile(file), "old text");
}

TEST_F(LegacyRunTest, WithoutLibreOfficeTheReasonSaysWhatToInstall) {
    const auto file = dir.write("docs/old.doc", "not really a document");
    settings.soffice = dir / "no-office/soffice";
    const auto reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_NE(reports[0].reason.find(u"libreoffice-writer-nogui"), std::u16string::npos);
    EXPECT_EQ(readFile(file), "not really a document");
}

}  // namespace
}  // namespace tarnwick::office
