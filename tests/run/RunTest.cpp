// Whole runs over folders of small documents, through StartReplace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <utility>

#include "app/Application.h"
#include "app/Messages.h"
#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "model/SearchTypes.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"
#include "run/RunWalk.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/RecordingMessages.h"
#include "support/ReportRecorder.h"
#include "support/RunStateGuard.h"
#include "support/TempFolder.h"
#include "word/crypto/OfficeCrypto.h"
#include "word/find/WildcardMatcher.h"

namespace tarnwick {
namespace {

using testing::DocxContent;
using testing::readFile;
using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;
using text::u16;

using testing::countsOf;
using testing::RecordingMessages;
using testing::ReportRecorder;

// Runs whole replacement jobs through WordConnector::StartReplace over a temporary folder of small
// documents, then checks the reports, the counters, the files on disk and Errors.Log. The RunTest
// fixture points the project at a "docs" folder and a set of document patterns, adds find/replace
// rows, and wires a ReportRecorder and RecordingMessages into the connector before each run. In
// these tests a document that opens normally is reported twice, first with its per-row counts.
// Many documents that fail before opening are reported only once. The parameterised suites reuse
// the fixture for permission bits, missing lexicon files and revision-property arithmetic. allZero
// is the negation of anyFound over one row's counts.
bool allZero(const clsCounts& c) {
    return !anyFound(c);
}

// Each test gets a fresh Application, connector and temporary folder. Folder scanning is on and
// subfolders are left out unless a test sets IncudeSubFolder, so a document under docs/sub is
// outside the run by default.
class RunTest : public ::testing::Test {
protected:
    void SetUp() override {
        project().IsScanFolder = true;
        project().StartFolder = dir.u16("docs");
        project().FileType = u"*.docx;*.docm;*.dotx;*.dotm";
        std::filesystem::create_directories(dir / "docs");
    }
    clsProjectWord& project() { return app.CurrentProject(); }
    // Adds one row with the "Normal Search" type; only the body, header and footer places can be
    // chosen here, and every other option is off. The name "Item-N" uses the row count before the
    // add plus one, so rows are named Item-1, Item-2 in order. The reference is returned so a test
    // can change ReplaceWith or SearchType afterwards.
    Entry& addRow(const char* find, const char* replace, bool body = true, bool header = false, bool footer = false) {
        Entry* e = app.Items().Add(u16(find), u16(replace), u"Normal Search", false, false, false, false, body, header,
                                   footer, false, false, false, false, false, false, false, false,
                                   u"Item-" + u16(std::to_string(app.Items().Count() + 1)));
        return *e;
    }
    std::filesystem::path doc(const std::string& name, const DocxContent& docContent) {
        auto p = dir / "docs" / name;
        // Creates the parent folder, so names such as "sub/c.docx" work.
        std::filesystem::create_directories(p.parent_path());
        writeDocx(p, docContent);
        return p;
    }
    // The path in the form the reports carry, for comparison with ReportEvent::path.
    std::u16string docPath(const std::string& name) { return dir.u16("docs/" + name); }
    // The run's mode; the other settings as a run starts with them.
    void setMode(RunMode mode) {
        RunSettings settings;
        settings.mode = mode;
        connector.setRunSettings(settings);
    }
    void run() {
        // The listener and message sink are set again on every call, because some tests run the
        // same connector more than once.
        connector.setListener(&recorder);
        connector.setMessages(&messages);
        connector.StartReplace(app, app.Items());
    }

    // Declared first so that it is constructed before the run state is touched and destroyed after
    // everything else.
    testing::RunStateGuard runState;
    // Errors.Log is written into this folder, and several tests read it from there.
    TempFolder dir{TempFolder::ProgramFolder};
    Application app;
    WordConnector connector;
    // Built from connector, so connector must be declared above it; member order is construction
    // order.
    ReportRecorder recorder{connector};
    RecordingMessages messages;
};

TEST_F(RunTest, FolderRunCountsPerRowAndPlaceAndReportsEachDocumentTwice) {
    // The body holds "apple" twice, the header once and the footer not at all, giving the counts
    // 2, 1 and 0 checked below.
    doc("a.docx", {{"apple pie and apple tart"}, "apple header", "no fruit"});
    doc("b.docx", {{"nothing here"}});
    // Outside the run because subfolders are not included; its bytes must stay the same.
    auto hidden = doc("sub/c.docx", {{"apple"}});
    const std::string hiddenBytes = readFile(hidden);
    // Does not match the document patterns, so it is neither counted nor opened.
    dir.write("docs/notes.txt", "apple");
    addRow("apple", "pear", true, true, true);
    // Rows apply in order: "apple pie and apple tart" becomes "pear pie and pear tart", then
    // "tart" becomes "cake". Body is this row's only place, so the header is not searched for it.
    addRow("tart", "cake");
    run();

    EXPECT_EQ(connector.totalFiles, 2);
    EXPECT_EQ(connector.ProcessedCount, 2);
    EXPECT_FALSE(connector.noFiles());
    // Two reports per document: the first carries the counts with curFileCount 0 for a.docx; the
    // second, with all counts zero, follows once the file is done.
    ASSERT_EQ(recorder.reports.size(), 4u);
    const ReportEvent& first = recorder.reports[0];
    EXPECT_EQ(first.path, docPath("a.docx"));
    EXPECT_FALSE(first.failed);
    EXPECT_EQ(first.curFileCount, 0);
    EXPECT_EQ(countsOf(first, 0).BodyCount, 2);
    EXPECT_EQ(countsOf(first, 0).HeaderCount, 1);
    EXPECT_EQ(countsOf(first, 0).FooterCount, 0);
    EXPECT_EQ(countsOf(first, 1).BodyCount, 1);
    EXPECT_EQ(recorder.reports[1].curFileCount, 1);
    EXPECT_TRUE(allZero(countsOf(recorder.reports[1], 0)) && allZero(countsOf(recorder.reports[1], 1)));
    EXPECT_EQ(recorder.reports[2].path, docPath("b.docx"));
    EXPECT_EQ(recorder.reports[2].curFileCount, 1);
    // curFileCount goes 0, 1 for a.docx and then 1, 2 for b.docx, so each document's second report
    // shows the count after it finished.
    EXPECT_EQ(recorder.reports[3].curFileCount, 2);

    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")), "pear pie and pear cake");
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/header1.xml")), "pear header");
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/footer1.xml")), "no fruit");
    EXPECT_EQ(readFile(hidden), hiddenBytes);
    EXPECT_EQ(readFile(dir / "docs/notes.txt"), "apple");
    // The rows' own counters are zero after the run, so the counts are only found in the reports.
    for (const auto& e : app.Items()) EXPECT_TRUE(allZero(e->counts()));
}

TEST_F(RunTest, SearchOnlyCountsAndLeavesEveryFileByteIdentical) {
    auto a = doc("a.docx", {{"apple apple"}, "apple"});
    auto sub = doc("sub/b.docx", {{"apple"}});
    const std::string aBytes = readFile(a), subBytes = readFile(sub);
    // Unlike the first test, subfolders are included here, so sub/b.docx is the third report.
    project().IncudeSubFolder = true;
    addRow("apple", "pear", true, true);
    setMode(RunMode::SearchOnly);
    run();
    ASSERT_EQ(recorder.reports.size(), 4u);
    EXPECT_EQ(countsOf(recorder.reports[0], 0).BodyCount, 2);
    EXPECT_EQ(countsOf(recorder.reports[0], 0).HeaderCount, 1);
    EXPECT_EQ(recorder.reports[2].path, docPath("sub/b.docx"));
    EXPECT_EQ(countsOf(recorder.reports[2], 0).BodyCount, 1);
    // A search-only run must not rewrite a file even when its rows match.
    EXPECT_EQ(readFile(a), aBytes);
    EXPECT_EQ(readFile(sub), subBytes);
}

TEST_F(RunTest, CancelStopsBetweenDocuments) {
    doc("a.docx", {{"apple"}});
    auto b = doc("b.docx", {{"apple"}});
    const std::string bBytes = readFile(b);
    addRow("apple", "pear");
    // The yield hook runs between documents. After a.docx's two reports it asks for a stop, so
    // b.docx is never opened and only one document counts as processed.
    connector.setYield([this] {
        if (recorder.reports.size() >= 2) gCancelRun = true;
    });
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].path, docPath("a.docx"));
    EXPECT_EQ(readFile(b), bBytes);
    EXPECT_EQ(connector.ProcessedCount, 1);
}

// The one-job run counts the whole tree before it opens a document: the
// progress display knows the run's size at the first report, and a stop asked
// for while it counts leaves the count complete and opens no document.
class SizeAtReport : public FileStatusListener {
public:
    explicit SizeAtReport(const WordConnector& connector) : mConnector(connector) {}
    // Records the connector's total at each report, so the test can see whether the total was
    // already known at the first one.
    void FileStatusChanged(const std::u16string&, int32_t, int, Entries&) override {
        sizes.push_back(mConnector.totalFiles);
    }
    std::vector<int32_t> sizes;

private:
    const WordConnector& mConnector;
};

TEST_F(RunTest, TheRunsSizeIsKnownBeforeItsFirstDocument) {
    doc("a.docx", {{"apple"}});
    doc("sub/b.docx", {{"apple"}});
    doc("sub/c.docx", {{"apple"}});
    project().IncudeSubFolder = true;
    addRow("apple", "pear");
    SizeAtReport sizes(connector);
    connector.setListener(&sizes);
    connector.StartReplace(app, app.Items());
    // Three documents give six reports, and every report already sees a total of 3.
    EXPECT_EQ(sizes.sizes, std::vector<int32_t>(6, 3));
}

TEST_F(RunTest, AStopWhileCountingEndsTheRunWithTheCountComplete) {
    auto a = doc("a.docx", {{"apple"}});
    doc("sub/b.docx", {{"apple"}});
    const std::string aBytes = readFile(a);
    project().IncudeSubFolder = true;
    addRow("apple", "pear");
    // A stop on the first yield, which comes while the tree is being counted. The count still ends
    // at 2, no document is reported, and a.docx keeps its bytes.
    connector.setYield([] { gCancelRun = true; });
    run();
    EXPECT_EQ(connector.totalFiles, 2);
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(readFile(a), aBytes);
}

TEST_F(RunTest, ListModeReportsMissingFilesSkipsEmptyOnesAndYieldsBetweenDocuments) {
    doc("a.docx", {{"apple"}});
    doc("b.docx", {{"apple apple"}});
    // A zero-byte file with a document name, which the list run passes over without a report.
    dir.write("docs/empty.docx", "");
    // The list mixes "\n", "\r\n" and a lone "\r" as line ends, so all three must split entries.
    dir.write("list.txt", (dir / "docs/b.docx").string() + "\n" + (dir / "docs/missing.docx").string() + "\r\n" +
                              (dir / "docs/empty.docx").string() + "\r" + (dir / "docs/a.docx").string() + "\n");
    project().IsScanFolder = false;
    project().GetFileNameFromTextFile = dir.u16("list.txt");
    addRow("apple", "pear");
    int yields = 0;
    connector.setYield([&] { ++yields; });
    run();
    // The missing document is named among the failures; the empty file is passed over.
    EXPECT_EQ(connector.totalFiles, 3);
    // Five reports: two for b.docx, one failure for missing.docx, then two for a.docx.
    ASSERT_EQ(recorder.reports.size(), 5u);
    EXPECT_EQ(recorder.reports[0].path, docPath("b.docx"));
    EXPECT_EQ(countsOf(recorder.reports[0], 0).BodyCount, 2);
    EXPECT_EQ(recorder.reports[2].path, docPath("missing.docx"));
    EXPECT_TRUE(recorder.reports[2].failed);
    EXPECT_EQ(recorder.reports[2].reason, u"File not found");
    EXPECT_EQ(recorder.reports[3].path, docPath("a.docx"));
    EXPECT_GE(yields, 2);
    // Nothing went to the message sink: the missing file is reported as a failure and not shown as
    // a message.
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(RunTest, ListModeWithoutUsableDocuments) {
    addRow("apple", "pear");
    project().IsScanFolder = false;
    // The one entry is neither present nor of a document type, so the run has no files and says
    // nothing.
    dir.write("useless.txt", "/nowhere/a.pdf\n");
    project().GetFileNameFromTextFile = dir.u16("useless.txt");
    run();
    EXPECT_TRUE(connector.noFiles());
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_TRUE(messages.numbers().empty());
}

TEST_F(RunTest, ListModeNamingOnlyMissingDocumentsSaysSo) {
    addRow("apple", "pear");
    project().IsScanFolder = false;
    dir.write("missing.txt", (dir / "docs/missing.docx").string() + "\n");
    project().GetFileNameFromTextFile = dir.u16("missing.txt");
    run();
    // Unlike the list above, a missing document still counts as a file, so noFiles is false and
    // the single report is its failure.
    EXPECT_FALSE(connector.noFiles());
    EXPECT_EQ(connector.totalFiles, 1);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_TRUE(recorder.reports[0].failed);
    EXPECT_EQ(recorder.reports[0].reason, u"File not found");
}

TEST_F(RunTest, OwnerFilesAreErrorsAndTheirDocumentsReadOnly) {
    auto a = doc("a.docx", {{"apple"}});
    doc("b.docx", {{"apple"}});
    // An owner file beside a.docx marks that document as in use, so the run treats it as
    // read-only.
    dir.write("docs/~$a.docx", "owner");
    const std::string aBytes = readFile(a);
    addRow("apple", "pear");
    run();
    // The owner file is not counted among the run's documents, though it appears among the
    // failures below.
    EXPECT_EQ(connector.totalFiles, 2);
    EXPECT_EQ(connector.ProcessedCount, 2);  // the read-only document counts as finished
    std::vector<std::u16string> failed;
    for (const auto& r : recorder.reports) {
        if (r.failed) failed.push_back(r.path);
    }
    // a.docx: reported from ReplaceFile and by the per-file sequence; ~$a.docx once.
    EXPECT_EQ(failed, (std::vector<std::u16string>{docPath("a.docx"), docPath("a.docx"), docPath("~$a.docx")}));
    // The first report is a.docx's failure, and its reason names the other program.
    EXPECT_NE(recorder.reports[0].reason.find(u"another program"), std::u16string::npos);
    EXPECT_EQ(readFile(a), aBytes);
    // b.docx has no owner file and is replaced as normal.
    EXPECT_NE(readPart(dir / "docs/b.docx", "word/document.xml").find("pear"), std::string::npos);
}

TEST_F(RunTest, IgnoringOwnerFilesProcessesTheDocumentsTheyMark) {
    doc("a.docx", {{"apple"}});
    doc("b.docx", {{"apple"}});
    dir.write("docs/~$a.docx", "owner");
    // A lock file in the other naming style; with IgnoreOwnerFiles set it neither blocks b.docx
    // nor shows up as an error.
    dir.write("docs/.~lock.b.docx#", "someone,else,elsewhere,01.01.2024 00:00,file:///p;");
    addRow("apple", "pear");
    project().IgnoreOwnerFiles = true;
    run();
    for (const char* name : {"a.docx", "b.docx"})
        EXPECT_NE(readPart(dir / "docs" / name, "word/document.xml").find("pear"), std::string::npos) << name;
    std::vector<std::u16string> failed;
    for (const auto& r : recorder.reports)
        if (r.failed) failed.push_back(r.path);
    EXPECT_EQ(failed, std::vector<std::u16string>{docPath("~$a.docx")});  // still listed among the errors
}

TEST_F(RunTest, SearchOnlyRunSearchesADocumentHeldOpenElsewhere) {
    doc("a.docx", {{"apple"}});
    // A lock file blocks saving, not reading, so a search-only run counts the document as normal.
    dir.write("docs/.~lock.a.docx#", "lock");
    addRow("apple", "pear");
    setMode(RunMode::SearchOnly);
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_FALSE(recorder.reports[0].failed);
    EXPECT_EQ(countsOf(recorder.reports[0], 0).BodyCount, 1);
}

TEST_F(RunTest, LockFileOfAnotherProgramKeepsTheDocumentUntouched) {
    auto a = doc("a.docx", {{"apple"}});
    dir.write("docs/.~lock.a.docx#", "lock");
    const std::string aBytes = readFile(a);
    addRow("apple", "pear");
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_TRUE(recorder.reports[0].failed);
    // The failed document's first report already shows one finished file.
    EXPECT_EQ(recorder.reports[0].curFileCount, 1);
    EXPECT_EQ(readFile(a), aBytes);
}

// The permission bits bind every run, the superuser's too.
struct ModeCase {
    // The file's permission bits, set with chmod before the run.
    mode_t mode;
    // True when the owner's write bit is clear. 0464 is read-only despite the group write bit, and
    // 0200 is not read-only despite having no read bit.
    bool readOnly;
};

class ReadOnlyModeTest : public RunTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ReadOnlyModeTest, ADocumentWithoutItsOwnersWriteBitIsReadOnly) {
    auto a = doc("a.docx", {{"apple"}});
    ASSERT_EQ(chmod(a.c_str(), GetParam().mode), 0);
    const std::string aBytes = readFile(a);
    addRow("apple", "pear");
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_EQ(recorder.reports[0].failed, GetParam().readOnly);
    // A read-only document keeps its bytes; a writable one must be changed by the replacement.
    EXPECT_EQ(readFile(a) == aBytes, GetParam().readOnly);
    if (GetParam().readOnly) {
        EXPECT_NE(recorder.reports[0].reason.find(u"read-only"), std::u16string::npos);
    } else {
        struct stat st {};
        ASSERT_EQ(stat(a.c_str(), &st), 0);
        // Masking with 07777 compares the special bits as well as the nine permission bits, so the
        // saved file must not gain or lose any.
        EXPECT_EQ(st.st_mode & 07777, GetParam().mode);  // the saved file keeps the bits
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyModeTest,
                         ::testing::Values(ModeCase{0444, true}, ModeCase{0400, true}, ModeCase{0464, true},
                                           ModeCase{0644, false}, ModeCase{0600, false}, ModeCase{0200, false}));

// The immutable and append-only attributes refuse a replacement even to the
// superuser; a preview refuses the document as the replacing run does. Setting
// them takes that right and a file system that keeps them: skipped without.
TEST_F(RunTest, AnImmutableOrAppendOnlyDocumentIsReadOnlyToARunAndItsPreview) {
    // An attribute flag and its name for the trace.
    struct Attribute {
        const char* name;
        int flag;
    };
    addRow("apple", "pear");
    for (const Attribute attribute :
         {Attribute{"immutable", FS_IMMUTABLE_FL}, Attribute{"append-only", FS_APPEND_FL}}) {
        for (const RunMode mode : {RunMode::Replace, RunMode::Preview}) {
            // Four runs in all, one per attribute and mode, each rewriting a.docx first.
            SCOPED_TRACE(std::string(attribute.name) + (mode == RunMode::Preview ? " preview" : " replace"));
            auto a = doc("a.docx", {{"apple"}});
            const std::string aBytes = readFile(a);
            // The ioctl calls need an open descriptor; read-only access is enough to read and set
            // the flags.
            const int fd = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            int flags = 0;
            // Reads the current flags and, only if that works, adds the attribute with a comma
            // expression and writes them back. Either call failing skips the whole test, which
            // needs the right to set the flag and a file system that keeps it.
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 ||
                (flags |= attribute.flag, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)) {
                ::close(fd);
                GTEST_SKIP() << "cannot set the " << attribute.name << " attribute here";
            }
            // Taken off again whatever happens, or the folder could not be removed.
            struct Clear {
                // The descriptor and the flags as set, attribute included.
                int fd, flags;
                ~Clear() {
                    // Both attributes are cleared from the saved flags, and the descriptor is
                    // closed. This runs at the end of each loop pass, before the next doc()
                    // rewrites a.docx.
                    int off = flags & ~(FS_IMMUTABLE_FL | FS_APPEND_FL);
                    ::ioctl(fd, FS_IOC_SETFLAGS, &off);
                    ::close(fd);
                }
            } clear{fd, flags};
            // The recorder lives across passes, so the previous pass's reports are dropped first.
            recorder.reports.clear();
            setMode(mode);
            run();
            ASSERT_FALSE(recorder.reports.empty());
            EXPECT_TRUE(recorder.reports[0].failed);
            // The same reason is expected for both attributes.
            EXPECT_EQ(recorder.reports[0].reason, u"The document is read-only (the file is immutable)");
            EXPECT_EQ(readFile(a), aBytes);
        }
    }
}

// A FIFO or a link to a device named like a document is reported as failed,
// never opened (opening either could hold the run for good); a link to a
// document is followed, a link to a folder is not.
TEST_F(RunTest, SpecialFilesNamedLikeDocumentsFailUnopenedAndLinksFollowed) {
    auto real = doc("real.docx", {{"apple"}});
    // A FIFO with a document name is counted and fails. The one named pipe.pdf does not match the
    // patterns and is never counted.
    ASSERT_EQ(mkfifo((dir / "docs/pipe.docx").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "docs/pipe.pdf").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "docs/zero.docx");
    std::filesystem::create_directories(dir / "elsewhere");
    writeDocx(dir / "elsewhere/target.docx", {{"apple"}});
    // The link's target lies outside the docs folder; it is reached only through this link.
    std::filesystem::create_symlink(dir / "elsewhere/target.docx", dir / "docs/link.docx");
    // Not followed, so elsewhere/target.docx is not found a second time through the folder link.
    std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "docs/folderlink");
    project().IncudeSubFolder = true;
    addRow("apple", "pear");
    run();

    // link.docx, pipe.docx, real.docx and zero.docx are counted; only the link and real.docx are
    // processed.
    EXPECT_EQ(connector.totalFiles, 4);
    EXPECT_EQ(connector.ProcessedCount, 2);
    ASSERT_EQ(recorder.reports.size(), 6u);
    EXPECT_EQ(recorder.reports[0].path, docPath("link.docx"));  // under the link's own path
    EXPECT_FALSE(recorder.reports[0].failed);
    // The special files get one report each, at positions 2 and 5, between the two-report runs of
    // link.docx and real.docx.
    for (const auto& [at, name] : {std::pair{2, "pipe.docx"}, std::pair{5, "zero.docx"}}) {
        EXPECT_EQ(recorder.reports[at].path, docPath(name));
        EXPECT_TRUE(recorder.reports[at].failed);
        EXPECT_EQ(recorder.reports[at].reason, u"not a regular file");
    }
    EXPECT_EQ(recorder.reports[3].path, docPath("real.docx"));
    // Saving through the link leaves it a link and writes the change into its target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "docs/link.docx"));
    EXPECT_EQ(visibleText(readPart(dir / "elsewhere/target.docx", "word/document.xml")), "pear");
    EXPECT_EQ(visibleText(readPart(real, "word/document.xml")), "pear");
    const std::string log = readFile(dir / "Errors.Log");
    // One log line for each special file.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    EXPECT_NE(log.find((dir / "docs/pipe.docx").string()), std::string::npos) << log;
}

// A place pass that fails part way leaves the document's counts unknown: the
// document fails with the reason, unsaved, in either mode, never "no
// occurrences"; the next document goes on.
TEST_F(RunTest, AFailingPlacePassFailsTheDocumentUnsaved) {
    std::string deep = "<w:p>";
    // 1100 nested smart tags around one run exceed the nesting the place pass accepts.
    for (int i = 0; i < 1100; ++i) deep += R"(<w:smartTag w:element="x">)";
    deep += "<w:r><w:t>apple</w:t></w:r>";
    for (int i = 0; i < 1100; ++i) deep += "</w:smartTag>";
    deep += "</w:p>";
    const auto nested = dir / "docs/a.docx";
    testing::writeFile(nested, testing::zipOf(testing::docxParts(deep)));
    auto plain = doc("b.docx", {{"apple"}});
    const std::string nestedBytes = readFile(nested);
    addRow("apple", "pear");
    // Search-only runs first and leaves b.docx unchanged, so both passes find one "apple" in it;
    // the replace pass then writes "pear".
    for (const RunMode mode : {RunMode::SearchOnly, RunMode::Replace}) {
        SCOPED_TRACE(static_cast<int>(mode));
        recorder.reports.clear();
        setMode(mode);
        run();
        ASSERT_EQ(recorder.reports.size(), 4u);
        EXPECT_TRUE(recorder.reports[0].failed);
        const std::string reason = text::toUtf8(recorder.reports[0].reason);
        EXPECT_NE(reason.find("nested too deeply"), std::string::npos) << reason;
        // The failing document is unsaved in either mode.
        EXPECT_EQ(readFile(nested), nestedBytes);
        EXPECT_FALSE(recorder.reports[2].failed);
        EXPECT_EQ(countsOf(recorder.reports[2], 0).BodyCount, 1);
    }
    EXPECT_EQ(visibleText(readPart(plain, "word/document.xml")), "pear");
    // The log names the body pass as the procedure that failed.
    EXPECT_NE(readFile(dir / "Errors.Log").find("in procedure FindAndReplaceinbody"), std::string::npos);
}

// A replacement that runs out of memory (10 MB for each of 100 matches, under
// a limit of a few hundred MB) fails the document with the reason, unsaved.
// In a process of its own: the limit holds for the whole process.
TEST_F(RunTest, AReplacementThatRunsOutOfMemoryFailsTheDocument) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address space limit does not work with AddressSanitizer";
#else
    std::string many;
    for (int i = 0; i < 100; ++i) many += "apple ";
    auto greedy = doc("a.docx", {{many}});
    const std::string greedyBytes = readFile(greedy);
    // Ten million UTF-16 units per replacement across a hundred matches is far more than the limit
    // allows.
    addRow("apple", "pear").ReplaceWith = std::u16string(10'000'000, u'x');
    // 0 when the document failed for want of memory and was left as it was.
    auto underALimit = [&] {
        std::ifstream statm("/proc/self/statm");
        size_t pages = 0;
        statm >> pages;
        // The first number in statm is the process's current size in pages. The limit is that size
        // plus 400u << 20 bytes (419,430,400), so the setup already made fits and the replacement
        // does not.
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (400u << 20);
        const rlimit bound{limit, limit};
        if (setrlimit(RLIMIT_AS, &bound) != 0) return 3;
        run();
        if (recorder.reports.size() != 2 || !recorder.reports[0].failed) return 1;
        if (recorder.reports[0].reason.find(u"not enough memory") == std::u16string::npos) return 2;
        return readFile(greedy) == greedyBytes ? 0 : 4;
    };
    // EXPECT_EXIT runs the lambda in a child process, so the address-space limit never reaches the
    // rest of the tests. std::_Exit ends the child without running destructors.
    EXPECT_EXIT(std::_Exit(underALimit()), ::testing::ExitedWithCode(0), "");
#endif
}

TEST_F(RunTest, APlannedRunLogsWhatTheWalkingRunLogs) {
    // A fixed clock makes the timestamps in the two logs equal, so they can be compared byte for
    // byte.
    setErrorLogClock([] { return std::chrono::system_clock::time_point{}; });
    ASSERT_EQ(mkfifo((dir / "docs/pipe.docx").c_str(), 0644), 0);
    project().IncudeSubFolder = true;
    // A start folder holding a FIFO and one that does not exist. Each must log something, and
    // planRun alone must log the same text.
    for (const char* start : {"docs", "missing"}) {
        project().StartFolder = dir.u16(start);
        // Each log is removed before use, so it holds only one run's lines.
        std::filesystem::remove(dir / "Errors.Log");
        run();
        const std::string walked = readFile(dir / "Errors.Log");
        std::filesystem::remove(dir / "Errors.Log");
        int32_t total = 0;
        planRun(project(), total);
        EXPECT_EQ(readFile(dir / "Errors.Log"), walked) << start;
        EXPECT_FALSE(walked.empty()) << start;
    }
    setErrorLogClock({});
}

TEST_F(RunTest, ANameThatIsNotUtf8ReachesItsOwnFileNotItsLookAlike) {
    // The first name holds a byte that is not valid UTF-8. The second is the name a lossy
    // conversion of it could produce. Both files must be reached under their own paths.
    auto latin1 = doc("caf\xE9.docx", {{"apple one"}});
    auto lookAlike = doc("caf\xEF\xBF\xBD.docx", {{"apple two"}});
    addRow("apple", "pear");
    run();
    EXPECT_EQ(connector.totalFiles, 2);
    ASSERT_EQ(recorder.reports.size(), 4u);
    EXPECT_NE(recorder.reports[0].path, recorder.reports[2].path);
    for (const auto& r : recorder.reports) EXPECT_FALSE(r.failed) << text::toUtf8(r.reason);
    // toPath must give back the exact bytes of the first name, not the look-alike's.
    EXPECT_EQ(toPath(recorder.reports[0].path), latin1);
    EXPECT_EQ(toPath(recorder.reports[2].path), lookAlike);
    EXPECT_EQ(visibleText(readPart(latin1, "word/document.xml")), "pear one");
    EXPECT_EQ(visibleText(readPart(lookAlike, "word/document.xml")), "pear two");
}

TEST_F(RunTest, BackupCopyHoldsTheDocumentAsItWasBefore) {
    auto a = doc("report.docx", {{"apple"}});
    const std::string before = readFile(a);
    project().BackUpMode = true;
    addRow("apple", "pear");
    run();
    EXPECT_EQ(readFile(dir / "docs/report.docx.bak"), before);
    EXPECT_NE(readFile(a), before);
    // The backup's name ends in ".bak", which the patterns do not match.
    EXPECT_EQ(recorder.reports.size(), 2u);  // the backup is not picked up as a document
}

TEST_F(RunTest, DamagedDocumentAmongGoodOnesFailsAloneAndStaysByteIdentical) {
    doc("a.docx", {{"apple"}});
    // Starts like a zip package but is not one. The explicit length of 26 keeps the embedded zero
    // byte.
    auto bad = dir.write("docs/b.docx", std::string("PK\x03\x04 this is not a package", 26));
    doc("c.docx", {{"apple"}});
    const std::string badBytes = readFile(bad);
    addRow("apple", "pear");
    run();
    // Six reports: two for each of the three documents, including the damaged one.
    ASSERT_EQ(recorder.reports.size(), 6u);
    EXPECT_FALSE(recorder.reports[0].failed);
    EXPECT_TRUE(recorder.reports[2].failed);
    EXPECT_TRUE(recorder.reports[3].failed);
    EXPECT_FALSE(recorder.reports[2].reason.empty());
    EXPECT_FALSE(recorder.reports[4].failed);
    // The damaged document is not counted as processed, and its bytes stay the same.
    EXPECT_EQ(connector.ProcessedCount, 2);
    EXPECT_EQ(readFile(bad), badBytes);
    EXPECT_NE(readPart(dir / "docs/c.docx", "word/document.xml").find("pear"), std::string::npos);
    const std::string log = readFile(dir / "Errors.Log");
    EXPECT_NE(log.find("in procedure ReplaceFile"), std::string::npos) << log;
    EXPECT_NE(log.find(" of Class Module WordConnector at time "), std::string::npos) << log;
}

TEST_F(RunTest, ARowStoppedByTheSearchTimeLimitFailsTheDocumentUnsaved) {
    // A short limit per find call keeps the runaway pattern quick.
    const int32_t time = word::find::wildcardTimeLimit(), stack = word::find::wildcardStackLimit();
    word::find::setWildcardLimits(20, 1 << 20);
    auto stalled = doc("a.docx", {{"apple " + std::string(40, 'a')}});
    doc("b.docx", {{"apple"}});
    const std::string stalledBytes = readFile(stalled);
    addRow("apple", "pear");
    // Nested repetition against 40 'a's and no 'b' makes the wildcard search backtrack until the
    // 20-unit time limit stops it.
    addRow("(a@)@b", "x").SearchType = u"Use Wildcards";
    run();
    word::find::setWildcardLimits(time, stack);

    ASSERT_EQ(recorder.reports.size(), 4u);
    EXPECT_TRUE(recorder.reports[0].failed);
    const std::string reason = text::toUtf8(recorder.reports[0].reason);
    // The reason quotes the row's find text.
    EXPECT_NE(reason.find("\"(a@)@b\" ran past its time limit"), std::string::npos) << reason;
    // The first row's replacement is not saved either: the document stays as it was.
    EXPECT_EQ(readFile(stalled), stalledBytes);
    EXPECT_FALSE(recorder.reports[2].failed);
    EXPECT_NE(readPart(dir / "docs/b.docx", "word/document.xml").find("pear"), std::string::npos);
    // The log names the procedure in which the row stopped.
    EXPECT_NE(readFile(dir / "Errors.Log").find("in procedure SearchAndReplace11"), std::string::npos);
}

struct MissingLexiconCase {
    const char* name;
    // The lexicon folder, under the test folder.
    const char* wordnetDir;  // under the test folder
    const char* wordList;
    // The path, under the test folder, that the failure reason must name.
    const char* missingFile;
    // The package the reason must tell the user to install.
    const char* package;
};

class MissingLexiconTest : public RunTest, public ::testing::WithParamInterface<MissingLexiconCase> {
protected:
    // A lexicon complete but for what the case leaves out.
    void writeLexicon() {
        for (const char* pos : {"noun", "verb", "adj", "adv"}) {
            // Every part-of-speech exception and index file, with the minimum content used here.
            dir.write(std::string("lexicon/wordnet/") + pos + ".exc", "xs x\n");
            dir.write(std::string("lexicon/wordnet/index.") + pos, "  licence\nx n 1\n");
        }
        dir.write("lexicon/words", "x\nxs\n");
    }
};

TEST_P(MissingLexiconTest, AWordFormRowFailsTheDocumentAndNamesThePackage) {
    writeLexicon();
    const auto& c = GetParam();
    // The environment variables choose the lexicon paths for the run. Each case points one of them
    // at a folder or file that does not exist.
    testing::ScopedEnv wordnet("TARNWICK_WORDNET_DIR", (dir / c.wordnetDir).c_str());
    testing::ScopedEnv wordList("TARNWICK_WORDLIST", (dir / c.wordList).c_str());
    auto held = doc("a.docx", {{"apple sits"}});
    const std::string heldBytes = readFile(held);
    addRow("apple", "pear");
    // The word-form row needs the lexicon; the "apple" row before it does not.
    addRow("sit", "stand").SearchType = std::u16string(kFindAllWordForm);
    run();

    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_TRUE(recorder.reports[0].failed);
    const std::string reason = text::toUtf8(recorder.reports[0].reason);
    EXPECT_NE(reason.find((dir / c.missingFile).string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(std::string("install the Debian package ") + c.package), std::string::npos) << reason;
    // Not even the normal row's replacement is saved.
    EXPECT_EQ(readFile(held), heldBytes);
}

// Each case is named after its name field, through the name generator.
INSTANTIATE_TEST_SUITE_P(Cases, MissingLexiconTest,
                         ::testing::Values(MissingLexiconCase{"WordNet", "no-wordnet", "lexicon/words",
                                                              "no-wordnet/verb.exc", "wordnet-base"},
                                           MissingLexiconCase{"WordList", "lexicon/wordnet", "no-words", "no-words",
                                                              "wamerican"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunTest, FileTimesAreKeptToTheNanosecondWhenAsked) {
    auto a = doc("a.docx", {{"apple"}});
    // Access and modification times with nanosecond parts, so the check finds any lost precision.
    const timespec times[2] = {{1'500'000'000, 111'222'333}, {1'600'000'000, 444'555'666}};
    ASSERT_EQ(utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    project().RetainFileDate = true;
    addRow("apple", "pear");
    run();
    struct stat st {};
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(st.st_mtim.tv_nsec, times[1].tv_nsec);
    // Only the nanoseconds of the access time are checked.
    EXPECT_EQ(st.st_atim.tv_nsec, times[0].tv_nsec);
    EXPECT_NE(readPart(a, "word/document.xml").find("pear"), std::string::npos);
}

TEST_F(RunTest, FormsProtectionOfTheFirstSectionIsPutBack) {
    // The last field turns on forms protection for the first section.
    auto a = doc("a.docx", {{"apple"}, "", "", {}, true});
    const std::string sectBefore = readPart(a, "word/document.xml");
    addRow("apple", "pear");
    run();
    const std::string after = readPart(a, "word/document.xml");
    EXPECT_NE(after.find("pear"), std::string::npos);
    // After the run the protection is no longer in the section markup, and settings.xml holds the
    // forms edit restriction.
    EXPECT_EQ(after.find("formProt"), std::string::npos) << after;
    EXPECT_NE(readPart(a, "word/settings.xml").find("w:edit=\"forms\""), std::string::npos);
}

TEST_F(RunTest, FallbackPasswordIsASettingOfTheRun) {
    const auto plain = dir / "plain.docx";
    writeDocx(plain, {{"apple"}});
    // A package encrypted with this password. A connector with the default RunSettings opens it
    // below.
    const std::string encrypted = word::crypto::encryptPackage(readFile(plain), u"qvz");
    dir.write("docs/a.docx", encrypted);
    addRow("apple", "pear");
    setMode(RunMode::SearchOnly);
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_FALSE(recorder.reports[0].failed) << text::toUtf8(recorder.reports[0].reason);
    EXPECT_EQ(countsOf(recorder.reports[0], 0).BodyCount, 1);

    WordConnector other;
    ReportRecorder otherReports(other);
    // A connector whose settings carry a different password cannot open the same document, so the
    // password is a setting of the run.
    RunSettings another{u"another"};
    another.mode = RunMode::SearchOnly;
    other.setRunSettings(another);
    other.setListener(&otherReports);
    other.StartReplace(app, app.Items());
    ASSERT_EQ(otherReports.reports.size(), 2u);
    EXPECT_TRUE(otherReports.reports[0].failed);
}

struct RevisionCase {
    const char* name;
    const char* type;
    const char* value;
    const char* setting;
    const char* amount;
    bool searchOnly;
    const char* expected;
};

class RevisionTest : public RunTest, public ::testing::WithParamInterface<RevisionCase> {};

TEST_P(RevisionTest, AdvancesOnlyTheNamedNumericProperty) {
    const RevisionCase& c = GetParam();
    // Besides the property under test, a text property "Other" holding "5" must never change.
    auto a = doc("a.docx", {{"nothing to find"}, "", "", {{c.name, c.type, c.value}, {"Other", "lpwstr", "5"}}});
    project().RevisonDocPropertName = u16(c.setting);
    project().Propertyby = u16(c.amount);
    // The row finds nothing, so any change to the property comes from the revision step alone.
    addRow("absent", "x");
    setMode(c.searchOnly ? RunMode::SearchOnly : RunMode::Replace);
    run();
    ASSERT_EQ(recorder.reports.size(), 2u);
    EXPECT_FALSE(recorder.reports[0].failed);
    const std::string custom = readPart(a, "docProps/custom.xml");
    // The value must keep its original type and show the expected text.
    const std::string expected = std::string("<vt:") + c.type + ">" + c.expected + "</vt:" + c.type + ">";
    EXPECT_NE(custom.find(expected), std::string::npos) << custom;
    EXPECT_NE(custom.find("<vt:lpwstr>5</vt:lpwstr>"), std::string::npos) << custom;
}

// The name must match exactly ("revision" does not). A non-numeric value or amount, an empty
// amount or a search-only run leaves "3" as it is. Otherwise the amount is added: "3" plus "1.0"
// gives "4", "1.0" plus "0.1" gives "1.1", i4 7 plus 1 gives 8, and r8 2.5 plus " 0.25 " (the
// spaces ignored) gives 2.75.
INSTANTIATE_TEST_SUITE_P(Cases, RevisionTest,
                         ::testing::Values(RevisionCase{"Revision", "lpwstr", "3", "Revision", "1.0", false, "4"},
                                           RevisionCase{"Revision", "lpwstr", "1.0", "Revision", "0.1", false, "1.1"},
                                           RevisionCase{"Revision", "lpwstr", "draft", "Revision", "1.0", false,
                                                        "draft"},
                                           RevisionCase{"revision", "lpwstr", "3", "Revision", "1.0", false, "3"},
                                           RevisionCase{"Revision", "lpwstr", "3", "Revision", "one", false, "3"},
                                           RevisionCase{"Revision", "lpwstr", "3", "Revision", "", false, "3"},
                                           RevisionCase{"Revision", "lpwstr", "3", "Revision", "1.0", true, "3"},
                                           RevisionCase{"Revision", "i4", "7", "Revision", "1", false, "8"},
                                           RevisionCase{"Revision", "r8", "2.5", "Revision", " 0.25 ", false, "2.75"}));

}  // namespace
}  // namespace tarnwick
