// Whole runs over documents that track changes or restrict editing: what is
// replaced, what is counted, what is reported, and the file left behind.
#include <gtest/gtest.h>

#include <chrono>

#include "app/Application.h"
#include "base/Utf.h"
#include "run/RevisionAuthor.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/ReportRecorder.h"
#include "support/RunStateGuard.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::DocxContent;
using testing::readFile;
using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

// What run() keeps of the document's first report: whether it failed, its reason, and the
// replacement counts summed over every row, split into body and header.
struct Outcome {
    bool failed = false;
    std::u16string reason;
    int16_t bodyCount = 0;
    int16_t headerCount = 0;
};

// Builds the settings XML for enforced editing protection of the given kind. The result lives in
// one static string that each call overwrites, so the pointer holds only until the next call;
// every caller here passes it on in the same statement.
const char* kProtected(const char* kind) {
    static std::string s;
    s = std::string("<w:documentProtection w:edit=\"") + kind + "\" w:enforcement=\"1\"/>";
    return s.c_str();
}

class EditRestrictionTest : public ::testing::Test {
protected:
    // Points the project at the docs folder, scanning *.docx there, and adds one row that replaces
    // apple with pear. The fixed revision time and author are what the tracked-changes test looks
    // for in w:date and w:author.
    void SetUp() override {
        app.CurrentProject().IsScanFolder = true;
        app.CurrentProject().StartFolder = dir.u16("docs");
        app.CurrentProject().FileType = u"*.docx";
        std::filesystem::create_directories(dir / "docs");
        app.Items().Add(u"apple", u"pear", u"Normal Search", false, false, false, false, true, true, false, false,
                        false, false, false, false, false, false, false, u"Item-1");
        settings.revisionTime = std::chrono::system_clock::from_time_t(1767323045);  // 2026-01-02T03:04:05Z
        app.CurrentProject().RevisionAuthor = u"Ann Author";
    }

    // Every test writes the same docs/a.docx, so in a loop each pass overwrites the previous
    // document.
    std::filesystem::path doc(DocxContent content) {
        const auto p = dir / "docs" / "a.docx";
        writeDocx(p, content);
        return p;
    }
    // Sets the mode, hands the settings and recorder to the connector, runs the whole pass, then
    // reads only the first report.
    Outcome run(bool searchOnly = false) {
        settings.mode = searchOnly ? RunMode::SearchOnly : RunMode::Replace;
        connector.setRunSettings(settings);
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
        // With no report the test fails here, and a default Outcome (not failed, zero counts)
        // comes back so the caller's checks still run.
        EXPECT_FALSE(recorder.reports.empty());
        if (recorder.reports.empty()) return {};
        // The document's own report (a second one follows with the counters cleared).
        const ReportEvent& r = recorder.reports.front();
        Outcome o{r.failed, r.reason, 0, 0};
        // Each row adds its body and header counts; with the single row from SetUp the totals are
        // that row's own counts.
        for (const auto& [row, counts] : r.counts) {
            o.bodyCount = static_cast<int16_t>(o.bodyCount + counts.BodyCount);
            o.headerCount = static_cast<int16_t>(o.headerCount + counts.HeaderCount);
        }
        return o;
    }

    testing::RunStateGuard runState;
    TempFolder dir{TempFolder::ProgramFolder};
    Application app;
    RunSettings settings;
    WordConnector connector;
    testing::ReportRecorder recorder{connector};
};

TEST_F(EditRestrictionTest, ReadOnlyAndCommentsFailAReplacingRunAndStayByteIdentical) {
    // Both kinds forbid text edits, so a replacing run must refuse the document and leave its
    // bytes alone. The reports are cleared each pass so run() reads this pass's report and not the
    // one before it.
    for (const char* kind : {"readOnly", "comments"}) {
        SCOPED_TRACE(kind);
        recorder.reports.clear();
        const auto a = doc({{"apple pie"}, "apple header", "", {}, false, kProtected(kind)});
        const std::string before = readFile(a);
        Outcome o = run();
        EXPECT_TRUE(o.failed);
        EXPECT_NE(text::toUtf8(o.reason).find("editing is restricted"), std::string::npos) << text::toUtf8(o.reason);
        EXPECT_EQ(readFile(a), before);
    }
}

// Protection stops writing, not reading: both matches in the body are counted and the file stays
// byte-identical.
TEST_F(EditRestrictionTest, ASearchOnlyRunSearchesAReadOnlyDocument) {
    const auto a = doc({{"apple and apple"}, "", "", {}, false, kProtected("readOnly")});
    const std::string before = readFile(a);
    Outcome o = run(true);
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.bodyCount, 2);
    EXPECT_EQ(readFile(a), before);
}

TEST_F(EditRestrictionTest, EveryoneExceptionsAloneAreReplacedAndCounted) {
    DocxContent c;
    c.bodyXml =
        "<w:p><w:r><w:t xml:space=\"preserve\">apple </w:t></w:r><w:permStart w:id=\"1\" w:edGrp=\"everyone\"/>"
        "<w:r><w:t>apple apple</w:t></w:r><w:permEnd w:id=\"1\"/><w:r><w:t xml:space=\"preserve\"> apple</w:t></w:r>"
        "</w:p>";
    c.settings = kProtected("readOnly");
    const auto a = doc(c);
    Outcome o = run();
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.bodyCount, 2);
    EXPECT_EQ(visibleText(readPart(a, "word/document.xml")), "apple pear pear apple");
    EXPECT_NE(readPart(a, "word/settings.xml").find("w:edit=\"readOnly\""), std::string::npos);
}

// Under trackedChanges protection each replacement is recorded as a revision in both the body and
// the header: the deleted apple carries the author and date from SetUp, and pear appears as
// ordinary text.
TEST_F(EditRestrictionTest, TrackedChangesProtectionRecordsEveryStoryWithTheRunsAuthorAndDate) {
    const auto a = doc({{"apple pie"}, "apple header", "", {}, false, kProtected("trackedChanges")});
    Outcome o = run();
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.bodyCount, 1);
    EXPECT_EQ(o.headerCount, 1);
    for (const char* part : {"word/document.xml", "word/header1.xml"}) {
        SCOPED_TRACE(part);
        const std::string xml = readPart(a, part);
        EXPECT_NE(xml.find("w:author=\"Ann Author\" w:date=\"2026-01-02T03:04:05Z\"><w:r><w:delText>apple</w:delText>"),
                  std::string::npos)
            << xml;
        EXPECT_NE(xml.find("<w:t>pear</w:t>"), std::string::npos) << xml;
    }
}

// Here the replacement goes straight into the text: the visible text changes and no w:del mark is
// left.
TEST_F(EditRestrictionTest, FormsProtectionReplacesDirectly) {
    const auto a = doc({{"apple pie"}, "", "", {}, true});
    Outcome o = run();
    EXPECT_FALSE(o.failed);
    const std::string xml = readPart(a, "word/document.xml");
    EXPECT_EQ(visibleText(xml), "pear pie");
    EXPECT_EQ(xml.find("w:del"), std::string::npos);
}

// trackRevisions without protection: a search-only run still counts the one match and writes
// nothing.
TEST_F(EditRestrictionTest, ASearchOnlyRunOfATrackingDocumentChangesNothing) {
    const auto a = doc({{"apple pie"}, "", "", {}, false, "<w:trackRevisions/>"});
    const std::string before = readFile(a);
    Outcome o = run(true);
    EXPECT_EQ(o.bodyCount, 1);
    EXPECT_EQ(readFile(a), before);
}

// The author is the project's own name if set, else the account name, else Unknown when that is
// empty; the account name must hold no comma. Dates are written in UTC, so time 0 gives
// 1970-01-01T00:00:00Z.
TEST(RevisionAuthor, ProjectNameElseTheAccountsAndDatesInUtc) {
    clsProjectWord project;
    project.RevisionAuthor = u"Ann";
    EXPECT_EQ(revisionAuthor(project), u"Ann");
    project.RevisionAuthor.clear();
    const std::u16string account = systemUserName();
    EXPECT_EQ(revisionAuthor(project), account.empty() ? u"Unknown" : account);
    EXPECT_EQ(account.find(u','), std::u16string::npos);
    EXPECT_EQ(revisionDate(std::chrono::system_clock::from_time_t(0)), "1970-01-01T00:00:00Z");
}

}  // namespace
}  // namespace tarnwick
