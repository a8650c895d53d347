// Whole runs over documents in older and other formats, made by LibreOffice
// from small packages at test time. One office serves the whole suite: each
// start costs seconds.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "app/Application.h"
#include "base/ProcessIdentity.h"
#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "office/OfficePool.h"
#include "run/ParallelRun.h"
#include "run/RunFlags.h"
#include "run/RunJournal.h"
#include "run/RunUndo.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/OfficeProcesses.h"
#include "support/RecordingMessages.h"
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
    std::u16string file;
    bool failed;
    std::u16string reason;
    int32_t bodyCount;
};

class LegacyRunTest : public ::testing::Test {
protected:
    // The suite holds the pool of the runs' offices: the runs' workers reuse them.
    static void SetUpTestSuite() {
        if (!OfficeConverter::findSoffice({})) return;
        sPool = OfficePool::shared({});
        sOffice = sPool->take();
    }
    static void TearDownTestSuite() {
        sOffice.reset();
        sPool.reset();
    }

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
            reports.push_back({r.path, r.failed, r.reason, testing::countsOf(r, 0).BodyCount});
        }
        return reports;
    }

    clsProjectWord& project() { return app.CurrentProject(); }

    static inline std::shared_ptr<OfficePool> sPool;
    static inline std::shared_ptr<OfficeConverter> sOffice;
    testing::RunStateGuard runState;
    TempFolder dir{TempFolder::ProgramFolder};
    Application app;
    RunSettings settings;
};

// What shows that a file was not written: its bytes, its inode (a save
// replaces the file) and its modification time.
struct FileState {
    std::string bytes;
    ino_t inode = 0;
    timespec modified{};

    static FileState of(const std::filesystem::path& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        return {readFile(file), st.st_ino, st.st_mtim};
    }
    bool operator==(const FileState& o) const {
        return bytes == o.bytes && inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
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

// Converted back, a document comes out as other bytes even when nothing in it
// was replaced: one without an occurrence is left as it is.
TEST_P(LegacyFormatRunTest, ADocumentWithoutAnOccurrenceIsNotWritten) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::filesystem::path file;
    legacyDoc(file, GetParam().name, GetParam().filter);
    if (HasFatalFailure() || IsSkipped()) return;
    (*app.Items().begin())->FindWhat = u"absent";
    const FileState before = FileState::of(file);
    const auto reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].failed) << text::toUtf8(reports[0].reason);
    EXPECT_EQ(reports[0].bodyCount, 0);
    EXPECT_TRUE(FileState::of(file) == before) << "the untouched document was written";
}

// The journal keeps the file as it was read, before LibreOffice saw it: the
// undo gives the original back byte for byte.
TEST_P(LegacyFormatRunTest, AJournalledRunIsUndoneToTheOriginalBytes) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::filesystem::path file;
    legacyDoc(file, GetParam().name, GetParam().filter);
    if (HasFatalFailure() || IsSkipped()) return;
    const std::string original = readFile(file);
    settings.journal = RunJournal::begin({true, (dir / "docs").string()}, {}, dir / "state");
    const auto reports = run();
    settings.journal->finish();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_FALSE(reports[0].failed) << text::toUtf8(reports[0].reason);
    ASSERT_NE(readFile(file), original);

    const auto journalled = findJournalRun(settings.journal->id(), dir / "state");
    ASSERT_TRUE(journalled.has_value());
    const UndoResult undone = undoRun(*journalled);
    ASSERT_EQ(undone.documents.size(), 1u);
    EXPECT_EQ(undone.documents[0].status, UndoStatus::Restored) << text::toUtf8(undone.documents[0].reason);
    EXPECT_EQ(readFile(file), original);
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

// One run over good and bad documents, the bad ones first: each bad one fails
// with its own reason and stays as it was, every good one is processed.
TEST_F(LegacyRunTest, BadDocumentsFailAloneAndTheRestAreProcessed) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::filesystem::path good, cut, locked;
    legacyDoc(good, "x-good.doc", "MS Word 97");
    if (HasFatalFailure() || IsSkipped()) return;
    legacyDoc(cut, "c-cut.odt", "writer8");
    legacyDoc(locked, "d-locked.doc", "MS Word 97", "secret");
    std::filesystem::path rtf, odt;
    legacyDoc(rtf, "y-good.rtf", "Rich Text Format");
    legacyDoc(odt, "z-good.odt", "writer8");
    const std::string odtBytes = readFile(cut);
    testing::writeFile(cut, odtBytes.substr(0, odtBytes.size() / 2));
    dir.write("docs/a-empty.doc", "");
    dir.write("docs/b-graph.dot", "digraph G {\n  old -> mill;\n}\n");
    testing::writeDocx(dir / "docs/b-package.doc", DocxContent{{"The old mill"}});
    const std::map<std::string, std::u16string> bad{
        {"a-empty.doc", u"The file is empty (0 bytes); it holds no document"},
        {"b-graph.dot", u"The file is a plain text document named .dot"},
        {"b-package.doc", u"The file is a Word (.docx) document named .doc"},
        {"c-cut.odt", u"LibreOffice could not open the document"},
        // No password was given: the reason says one is needed.
        {"d-locked.doc", u"The document needs a password to open, and none was given"},
    };
    std::map<std::string, FileState> before;
    for (const auto& [name, reason] : bad) before[name] = FileState::of(dir / "docs" / name);

    const auto reports = run();
    ASSERT_EQ(reports.size(), bad.size() + 3);
    for (const Report& r : reports) {
        const std::string name = std::filesystem::path(text::toUtf8(r.file)).filename().string();
        if (const auto it = bad.find(name); it != bad.end()) {
            EXPECT_TRUE(r.failed) << name;
            EXPECT_TRUE(r.reason.starts_with(it->second)) << name << ": " << text::toUtf8(r.reason);
            EXPECT_TRUE(FileState::of(dir / "docs" / name) == before[name]) << name << " was written";
        } else {
            EXPECT_FALSE(r.failed) << name << ": " << text::toUtf8(r.reason);
            EXPECT_EQ(r.bodyCount, 1) << name;
        }
    }
    EXPECT_EQ(textOf(good), u"The new mill\rstands by the river\r");
    EXPECT_EQ(textOf(odt), u"The new mill\rstands by the river\r");
}

// Real documents (from the shared archive) with comments and other content
// that LibreOffice without its user interface files aborts on when it opens
// them in a window: they are read without one, and converted.
TEST_F(LegacyRunTest, DocumentsThatAWindowedOfficeAbortsOnAreConverted) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    const auto archive = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus/legacy/apache-tika";
    const std::vector<std::string> names{"testComment.rtf", "testWORD_features.doc", "testODFwithOOo3.odt"};
    for (const auto& name : names) {
        if (!std::filesystem::exists(archive / name)) GTEST_SKIP() << "no corpus at " << archive;
        std::filesystem::copy_file(archive / name, dir / "docs" / name);
    }
    const auto reports = run(true);
    ASSERT_EQ(reports.size(), names.size());
    for (const Report& r : reports) EXPECT_FALSE(r.failed) << text::toUtf8(r.file) << ": " << text::toUtf8(r.reason);
}

// Documents of the shared archive holding macros, which the round trip would
// drop: searched as any other, refused by a replacing run (and left as they
// were) unless the user allows the loss.
TEST_F(LegacyRunTest, MacrosAreDroppedOnlyWhenTheUserAllowsIt) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    const auto archive = std::filesystem::path(TARNWICK_SHARED_DIR) / "corpus/legacy/apache-tika";
    struct Case {
        const char* name;
        const char16_t* word;
        const char16_t* loss;
    };
    for (const Case& c :
         {Case{"testWORD_macros.doc", u"quick", u"VBA macros"}, Case{"testODTMacro.odt", u"dear", u"Basic macros"}}) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(archive / c.name)) GTEST_SKIP() << "no corpus at " << archive;
        std::filesystem::remove_all(dir / "docs");
        std::filesystem::create_directories(dir / "docs");
        const auto file = dir / "docs" / c.name;
        std::filesystem::copy_file(archive / c.name, file);
        std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
        (*app.Items().begin())->FindWhat = c.word;
        settings.allowRoundTripLoss = false;

        auto reports = run(true);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].failed) << text::toUtf8(reports[0].reason);
        EXPECT_EQ(reports[0].bodyCount, 1);

        const FileState before = FileState::of(file);
        reports = run();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].failed);
        EXPECT_NE(reports[0].reason.find(std::u16string(u"holds ") + c.loss), std::u16string::npos)
            << text::toUtf8(reports[0].reason);
        EXPECT_NE(reports[0].reason.find(u"--allow-round-trip-loss"), std::u16string::npos);
        EXPECT_TRUE(FileState::of(file) == before) << "the refused document was written";

        settings.allowRoundTripLoss = true;
        reports = run();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_FALSE(reports[0].failed) << text::toUtf8(reports[0].reason);
        EXPECT_NE(textOf(file).find(u"new"), std::u16string::npos);
        EXPECT_EQ(textOf(file).find(c.word), std::u16string::npos);
    }
}

// The LibreOffice processes (soffice.bin) this test program started, through the helpers of its converters.
std::set<pid_t> ourOffices() {
    std::set<pid_t> found;
    const std::string self = std::to_string(::getpid());
    for (const auto& process : testing::officeProcessFolders()) {
        const std::string name = process.filename().string();
        // Up the parents: office, its launcher, the helper, this program.
        std::string pid = name;
        for (int up = 0; up < 4 && pid != "0" && pid != self; ++up) {
            std::ifstream stat("/proc/" + pid + "/stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos) break;
            std::istringstream rest(line.substr(close + 2));
            std::string state;
            rest >> state >> pid;
        }
        if (pid == self) found.insert(std::stoi(name));
    }
    return found;
}

// Two jobs convert with two offices, each started once, and both end with the run.
TEST_F(LegacyRunTest, TwoJobsConvertWithTwoOfficesThatEndWithTheRun) {
    if (!sOffice) GTEST_SKIP() << kNoOffice;
    std::vector<std::filesystem::path> files(6);
    for (size_t i = 0; i < files.size(); ++i) {
        legacyDoc(files[i], "mill" + std::to_string(i) + ".doc", "MS Word 97");
        if (HasFatalFailure() || IsSkipped()) return;
    }
    // Only the run's own offices: the suite's pool is let go meanwhile.
    sOffice.reset();
    sPool.reset();
    const std::set<pid_t> before = ourOffices();
    EXPECT_TRUE(before.empty());
    // Each office by its profile (a first start with a new profile restarts
    // the office process once, under a new process id), with the processors
    // it may run on, as first seen.
    std::map<std::string, std::vector<int>> offices;
    testing::RecordingMessages messages;
    ParallelRunOptions options;
    options.jobs = 2;
    ParallelRunHooks hooks;
    hooks.deliver = [&](const ReportEvent&) {
        for (pid_t pid : ourOffices()) {
            const std::string arguments = processFile(pid, "cmdline");
            const auto at = arguments.find("UserInstallation=");
            if (at == std::string::npos) continue;
            const std::string profile = arguments.substr(at, arguments.find('\0', at) - at);
            cpu_set_t set;
            CPU_ZERO(&set);
            if (offices.count(profile) || ::sched_getaffinity(pid, sizeof set, &set) != 0) continue;
            for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
                if (CPU_ISSET(cpu, &set)) offices[profile].push_back(cpu);
        }
    };
    const ParallelRunResult result = runParallel(app, app.Items(), options, messages, hooks);
    SetUpTestSuite();
    EXPECT_EQ(result.processedCount, 6);
    EXPECT_EQ(offices.size(), 2u) << "offices seen during the run";
    EXPECT_TRUE(ourOffices().empty()) << "an office outlived the run";
    for (const auto& file : files) EXPECT_EQ(textOf(file), u"The new mill\rstands by the river\r");
    // With two processors to use, each office keeps to one of its own.
    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
    if (CPU_COUNT(&mine) >= 2 && offices.size() == 2) {
        const auto first = offices.begin()->second;
        const auto second = std::next(offices.begin())->second;
        EXPECT_EQ(first.size(), 1u);
        EXPECT_EQ(second.size(), 1u);
        EXPECT_NE(first, second);
    }
}

// A run over packages and text files alone never starts LibreOffice: here a
// stand-in soffice that would leave its trace.
TEST_F(LegacyRunTest, NoOfficeStartsForPackagesAndText) {
    const auto trace = dir / "started";
    const auto soffice = dir.write("soffice", "#!/bin/sh\necho $$ >> '" + trace.string() + "'\nexit 1\n");
    ::chmod(soffice.c_str(), 0755);
    settings.soffice = soffice;
    project().FileType = u"*.doc;*.docx;*.txt";
    testing::writeDocx(dir / "docs/a.docx", DocxContent{{"The old mill"}});
    dir.write("docs/b.txt", "The old mill\n");
    const auto reports = run();
    ASSERT_EQ(reports.size(), 2u);
    for (const Report& r : reports) {
        EXPECT_FALSE(r.failed) << text::toUtf8(r.reason);
        EXPECT_EQ(r.bodyCount, 1);
    }
    EXPECT_FALSE(std::filesystem::exists(trace)) << "LibreOffice was started";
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
    // The start of a Word 97 file (its compound file's signature and the name of its text stream): what only
    // LibreOffice could read further.
    const std::string bytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0') +
                              std::string("W\0o\0r\0d\0D\0o\0c\0u\0m\0e\0n\0t\0", 24);
    const auto file = dir.write("docs/old.doc", bytes);
    settings.soffice = dir / "no-office/soffice";
    const auto reports = run();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].failed);
    EXPECT_NE(reports[0].reason.find(u"libreoffice-writer-nogui"), std::u16string::npos);
    EXPECT_EQ(readFile(file), bytes);
}

}  // namespace
}  // namespace tarnwick::office
