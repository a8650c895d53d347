// tarnwick-cli as scripts use it: options, reports, exit status; run
// in-process through runCli.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdlib.h>

#include <sstream>

#include "InProcessCli.h"
#include "ListRows.h"
#include "cli/CliOptions.h"
#include "cli/RunCli.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/crypto/OfficeCrypto.h"

namespace tarnwick {
namespace {

using testing::kHeadings;
using testing::listRow;
using testing::readFile;
using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

using CliResult = testing::InProcessResult;
using testing::replaceAll;

// Each test gets a fresh fixture, so every test starts from its own temporary folder holding only
// docs/ and list.csv. Tests then add documents, run the command line in-process, and check the
// report strings and the files on disk.
class CliTest : public ::testing::Test {
protected:
    // SetUp creates docs/ even for tests that add no document. That way --folder @/docs names an
    // existing folder, and any failure comes from the option under test.
    void SetUp() override {
        std::filesystem::create_directories(dir / "docs");
        // The list has two rows, apple to pear and plum to fig, and reports number them row 1 and
        // row 2 in that order.
        dir.write("list.csv", std::string(kHeadings) + listRow("apple", "pear", true) + listRow("plum", "fig"));
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Names may include subfolders, such as sub0/d0.docx. The parent folders are created before
    // the document is written, and the full path is returned so the test can read the document
    // back.
    std::filesystem::path doc(const std::string& name, const testing::DocxContent& docContent) const {
        auto p = dir / "docs" / name;
        std::filesystem::create_directories(p.parent_path());
        writeDocx(p, docContent);
        return p;
    }
    // The environment defaults to empty. The run sees only what is passed here, never the
    // process's own variables, as PasswordsComeFromTheEnvironment checks.
    CliResult cli(std::vector<std::string> args, const cli::Environment& env = {}) const {
        return testing::runCliInProcess(std::move(args), env);
    }
    TempFolder dir{TempFolder::ProgramFolder};
};

// Describes one start-up failure: the arguments, and a substring that must appear on standard
// error.
struct StartFailure {
    std::vector<std::string> args;  // "@" stands for the test folder
    const char* message;
};

// Inherits the fixture, so every case sees the same folder layout, and takes its StartFailure from
// the case list below.
class CliStartFailureTest : public CliTest, public ::testing::WithParamInterface<StartFailure> {};

// Each case must stop before any document is touched. It needs exit status 2, the expected message
// on standard error, nothing on standard output, and a.docx unchanged byte for byte.
TEST_P(CliStartFailureTest, ExitsTwoWithAMessageAndTouchesNothing) {
    auto a = doc("a.docx", {{"apple"}});
    const std::string before = readFile(a);
    // All the odd inputs are written for every case, though each case names at most one of them.
    dir.write("not-a-folder.txt", "x");
    dir.write("narrow.csv", "Find What,Replace With\r\napple,pear\r\n");
    dir.write("list.pdf", "x");
    dir.write("garbage.xlsx", "not a workbook");
    // Path lists that name no document, or cannot be lists of paths at all.
    dir.write("nul-paths.txt", (dir / "docs/a.docx").string() + "\n" + std::string(100, '\0') + "\n");
    dir.write("long-paths.txt", (dir / "docs/a.docx").string() + "\r\n" + std::string(5000, 'x') + ".docx\r\n");
    // Holds only a .pdf name and a blank line, so no line names a document.
    dir.write("no-paths.txt", "notes.pdf\n\n");
    ::mkfifo((dir / "fifo-paths.txt").c_str(), 0600);
    std::vector<std::string> args;
    // Every "@" in an argument becomes the folder, so "@/list.csv" turns into the full path of the
    // fixture's list.
    for (const auto& a : GetParam().args) args.push_back(replaceAll(a, "@", dir.path().string()));
    const CliResult r = cli(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(readFile(a), before);
}

// The --jobs, --shard and --list-limit cases require plain digits: "2x", "1/4x", "1e3", "-1" and
// "-1/4" are refused. Also refused are 0 jobs, a shard index of 0 or above its count, a count of
// 0, a missing slash, and a limit too large for 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliStartFailureTest,
    ::testing::Values(
        StartFailure{{}, "no search/replace list"}, StartFailure{{"--bogus"}, "unknown option: --bogus"},
        StartFailure{{"--list"}, "needs a value"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/missing"}, "folder not found"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/not-a-folder.txt"}, "not a folder"},
        StartFailure{{"--list", "@/nolist.csv", "--folder", "@/docs"}, "list file not found"},
        StartFailure{{"--list", "@/narrow.csv", "--folder", "@/docs"}, "not a search/replace list"},
        StartFailure{{"--list", "@/list.pdf", "--folder", "@/docs"}, ".xls, .xlsx, .csv or .tab"},
        // The reason comes with the failure, not only in the error log.
        StartFailure{{"--list", "@/garbage.xlsx", "--folder", "@/docs"}, "could not be read: "},
        StartFailure{{"--list", "@/garbage.xlsx", "--folder", "@/docs"}, "not a readable Excel workbook"},
        StartFailure{{"--list", "@/list.csv"}, "no documents"},
        StartFailure{{"--list", "@/list.csv", "--files", "@/paths.txt"}, "file of document paths not found"},
        StartFailure{{"--list", "@/list.csv", "--files", "@/nul-paths.txt"}, "line 2 holds a NUL byte"},
        StartFailure{{"--list", "@/list.csv", "--files", "@/long-paths.txt"}, "line 2 is longer than a path can be"},
        StartFailure{{"--list", "@/list.csv", "--files", "@/no-paths.txt"}, "no document paths"},
        StartFailure{{"--list", "@/list.csv", "--files", "@/fifo-paths.txt"}, "not a regular file"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--files", "@/list.csv"},
                     "cannot be used together"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--jobs", "0"}, "--jobs"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--jobs", "2x"}, "--jobs"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--open-password-env", "TARNWICK_TEST_UNSET"},
                     "TARNWICK_TEST_UNSET is not set"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--fallback-password-env", "TARNWICK_TEST_UNSET"},
                     "TARNWICK_TEST_UNSET is not set"},
        StartFailure{{"--search-only=yes"}, "takes no value"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "0/4"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "5/4"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "1/0"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "4"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "-1/4"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard", "1/4x"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--shard=/"}, "--shard needs K/N"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--list-limit", "-1"}, "--list-limit needs"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--list-limit", "1e3"}, "--list-limit needs"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--list-limit="}, "--list-limit needs"},
        StartFailure{{"--list", "@/list.csv", "--folder", "@/docs", "--list-limit", "99999999999999999999999"},
                     "--list-limit needs"}));

// --help must list the password option with its VAR argument, and --version must print a line
// starting with the program name.
TEST_F(CliTest, HelpAndVersion) {
    const CliResult help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--open-password-env VAR"), std::string::npos);
    const CliResult version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // rfind with a start position of 0 can only match at the front, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("tarnwick-cli ", 0), 0u);
}

// A report that cannot be written gives exit status 3. That is separate from 1 (a document failed)
// and 2 (the run did not start).
TEST_F(CliTest, AReportThatCannotBeWrittenEndsWithItsOwnStatus) {
    doc("a.docx", {{"apple"}});
    // With a null stream buffer the stream is bad from the start, so every write to it fails.
    std::ostream broken(nullptr);  // every write fails
    std::ostringstream err;
    // runCli is called directly rather than through cli() so the broken stream can stand in for
    // standard output. --no-progress is therefore passed by hand.
    const int status =
        cli::runCli({"--no-progress", "--list", path("list.csv"), "--folder", path("docs")}, {}, broken, err);
    EXPECT_EQ(status, 3);
    EXPECT_NE(err.str().find("the report could not be written"), std::string::npos) << err.str();
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")), "pear");  // the run itself took place
}

TEST_F(CliTest, TextReportListsChangedThenUnchangedThenFailedAndASummary) {
    // b.docx has apple twice and plum once in its body, and apple once in its header: 4
    // occurrences in all.
    doc("b.docx", {{"apple plum apple"}, "apple"});
    doc("a.docx", {{"nothing"}});
    dir.write("docs/c.docx", "damaged");
    // One job keeps the order of work fixed. The damaged c.docx is why the status is 1.
    const CliResult r = cli({"--list", path("list.csv"), "--folder", path("docs"), "--jobs", "1"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string d = path("docs") + "/";
    // Each changed document gets one line per row and place, with its count. An unchanged document
    // gets a single line and no counts.
    EXPECT_EQ(r.out.substr(0, r.out.find("Failed documents:\n")), d +
                                                                      "b.docx - At least 1 occurrence(s) found \n"
                                                                      "\tapple (Body) : 2\n"
                                                                      "\tapple (Header) : 1\n"
                                                                      "\tplum (Body) : 1\n" +
                                                                      d + "a.docx - No occurrence(s) found \n");
    EXPECT_NE(r.out.find("Failed documents:\n" + d + "c.docx - "), std::string::npos) << r.out;
    // c.docx counts among the 3 documents but not among the 2 processed. The occurrences from
    // b.docx add up to 2 + 1 + 1 = 4.
    EXPECT_NE(r.out.find("Documents: 3, processed: 2, changed: 1, occurrences: 4\n"), std::string::npos) << r.out;
    EXPECT_EQ(visibleText(readPart(dir / "docs/b.docx", "word/document.xml")), "pear fig pear");
    // A document that fails to open is left byte for byte as it was.
    EXPECT_EQ(readFile(dir / "docs/c.docx"), "damaged");
}

// The whole JSON report is compared as one string, so key order, spacing, escaping and the closing
// newline are all fixed.
TEST_F(CliTest, JsonReportIsExact) {
    doc("a.docx", {{"apple \"quoted\" plum"}});
    doc("b.docx", {{"none"}});
    // A file named with the ~$ prefix is reported as an owner file and not processed. It appears
    // last, with status failed and its reason, and it makes the exit status 1.
    dir.write("docs/~$b.docx", "owner");
    const CliResult r = cli({"--list", path("list.csv"), "--folder", path("docs"), "--search-only", "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    const std::string d = path("docs") + "/";
    // totalFiles and processedCount are 2 while the documents array holds 3 entries, because the
    // owner file is listed but not counted. Each occurrence carries the rest of its paragraph on
    // each side, with ¶ marking the paragraph end and quotes escaped as \".
    const std::string expected =
        "{\"mode\": \"search\", \"totalFiles\": 2, \"processedCount\": 2, \"changedFileCount\": 1, "
        "\"changeCount\": 2, \"documents\": [{\"path\": \"" +
        d +
        "a.docx\", \"status\": \"changed\", \"counts\": "
        "[{\"row\": 1, \"find\": \"apple\", \"place\": \"BodyCount\", \"count\": 1}, {\"row\": 2, \"find\": "
        "\"plum\", \"place\": \"BodyCount\", \"count\": 1}], \"occurrences\": [{\"row\": 1, \"place\": \"Body\", "
        "\"n\": 1, \"before\": \"\", \"found\": \"apple\", \"after\": \" \\\"quoted\\\" plum\u00b6\"}, {\"row\": 2, "
        "\"place\": \"Body\", \"n\": 1, \"before\": \"apple \\\"quoted\\\" \", \"found\": \"plum\", \"after\": "
        "\"\u00b6\"}]}, {\"path\": \"" +
        d +
        "b.docx\", \"status\": "
        "\"unchanged\", \"counts\": [], \"occurrences\": []}, {\"path\": \"" +
        d +
        "~$b.docx\", \"status\": \"failed\", \"error\": "
        "\"Owner file of a document that another program holds open; not processed\", \"counts\": []}]}\n";
    EXPECT_EQ(r.out, expected);
}

// The same tree is run with one job and with three, first searching and then replacing with
// backups. Both the reports and every resulting file must match.
TEST_F(CliTest, ParallelJobsGiveTheSameReportAndDocumentsAsOneJob) {
    for (int i = 0; i < 14; ++i) {
        // Every third document (i = 0, 3, 6, 9, 12) goes into sub0 or sub1 by the parity of i, so
        // --subfolders must reach them. The rest sit in docs itself.
        const std::string name = (i % 3 ? "" : "sub" + std::to_string(i % 2) + "/") + "d" + std::to_string(i) + ".docx";
        // The body starts with i % 4 x's so the texts differ, and holds plum only for odd i. The
        // header holds apple except when i is a multiple of 5 (0, 5, 10).
        doc(name, {{std::string(i % 4, 'x') + " apple " + (i % 2 ? "plum" : "none")}, i % 5 ? "apple" : ""});
    }
    // A damaged package and an owner file make both runs end with status 1. They also test that
    // failures keep their place in the report.
    dir.write("docs/broken.docx", "PK broken");
    dir.write("docs/~$d1.docx", "owner");
    // The copy is taken before either run, so both trees start identical.
    std::filesystem::copy(dir / "docs", dir / "copy", std::filesystem::copy_options::recursive);

    // --search-only runs first and leaves both trees as they were. The --backup run then starts
    // from the same documents in both.
    for (const char* mode : {"--search-only", "--backup"}) {
        const CliResult one = cli({"--list", path("list.csv"), "--folder", path("docs"), "--subfolders", "--json",
                                   "--no-journal", "--jobs", "1", mode});
        const CliResult three = cli({"--list", path("list.csv"), "--folder", path("copy"), "--subfolders", "--json",
                                     "--no-journal", "--jobs", "3", mode});
        EXPECT_EQ(one.exitCode, 1);
        EXPECT_EQ(three.exitCode, 1);
        // The only difference allowed is the folder name, so the copy's path is swapped back
        // before the reports are compared.
        EXPECT_EQ(replaceAll(three.out, path("copy"), path("docs")), one.out) << mode;
    }
    // The walk covers everything under docs after both modes, backup files included, and compares
    // each file with its twin under copy.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "docs")) {
        if (!e.is_regular_file()) continue;
        const auto twin = dir / "copy" / std::filesystem::relative(e.path(), dir / "docs");
        EXPECT_EQ(readFile(e.path()), readFile(twin)) << e.path();
    }
}

// A path list that names a document twice (once through a link) and a FIFO:
// the document is processed once, the other lines fail with their reason,
// and one job and two give the same report.
TEST_F(CliTest, APathListedTwiceIsProcessedOnceWithAnyNumberOfJobs) {
    // The replacement contains its own search text, so a document processed twice would read
    // "apple pie pie". Finding "apple pie" proves it was processed once.
    dir.write("grow.csv", std::string(kHeadings) + listRow("apple", "apple pie", true));
    // A FIFO with a .docx name must be refused as not a regular file rather than read as a
    // document.
    ASSERT_EQ(::mkfifo(path("docs/pipe.docx").c_str(), 0600), 0);
    // The link is made before a.docx exists; the loop writes a.docx afterwards, and the link then
    // resolves to it.
    std::filesystem::create_symlink(dir / "docs" / "a.docx", dir / "docs" / "link.docx");
    // a.docx is named directly twice and once through the link. Only the first mention is
    // processed, and the others are reported as listed twice.
    dir.write("paths.txt", path("docs/a.docx") + "\n" + path("docs/pipe.docx") + "\n" + path("docs/a.docx") + "\n" +
                               path("docs/link.docx") + "\n");
    std::string first;
    for (const char* jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs);
        // a.docx is rewritten with plain "apple" before each run, since the previous run changed
        // it.
        doc("a.docx", {{"apple"}});
        const CliResult r =
            cli({"--list", path("grow.csv"), "--files", path("paths.txt"), "--json", "--no-journal", "--jobs", jobs});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")), "apple pie");
        EXPECT_NE(r.out.find("not a regular file"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("listed twice"), std::string::npos) << r.out;
        // The first report is kept, and the second, run with two jobs, must equal it exactly.
        if (first.empty())
            first = r.out;
        else
            EXPECT_EQ(r.out, first);
    }
}

// --revision-by adds 1.0 to the Revision custom property of each changed document, so 3 becomes 4
// and 1.5 becomes 2.5.
TEST_F(CliTest, PathListRunAndRevisionProperty) {
    doc("a.docx", {{"apple"}, "", "", {{"Revision", "lpwstr", "3"}}});
    doc("b.docx", {{"plum"}, "", "", {{"Revision", "lpwstr", "1.5"}}});
    // CRLF line ends and a last line without one are both read. The missing document in the middle
    // still counts in totalFiles.
    dir.write("paths.txt", path("docs/b.docx") + "\r\n" + path("docs/missing.docx") + "\r\n" + path("docs/a.docx"));
    const CliResult r = cli({"--list", path("list.csv"), "--files", path("paths.txt"), "--json", "--revision-property",
                             "Revision", "--revision-by", "1.0"});
    // The missing document is listed as failed, so the run ends with status 1.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Documents are reported in the order of the path list, so b.docx comes before a.docx.
    EXPECT_LT(r.out.find("b.docx"), r.out.find("a.docx"));
    EXPECT_NE(r.out.find("\"totalFiles\": 3, \"processedCount\": 2, \"changedFileCount\": 2"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("missing.docx\", \"status\": \"failed\", \"error\": \"File not found\""), std::string::npos)
        << r.out;
    // A whole number stays whole after the increment: the written value is 4, not 4.0.
    EXPECT_NE(readPart(dir / "docs/a.docx", "docProps/custom.xml").find("<vt:lpwstr>4</vt:lpwstr>"), std::string::npos);
    EXPECT_NE(readPart(dir / "docs/b.docx", "docProps/custom.xml").find("<vt:lpwstr>2.5</vt:lpwstr>"),
              std::string::npos);
}

// The document's settings turn on tracked changes, so the replaced text is kept as deleted text in
// a change credited to the given author. The non-ASCII name must come through unchanged.
TEST_F(CliTest, RevisionAuthorNamesTheTrackedChanges) {
    doc("a.docx", {{"apple"}, "", "", {}, false, "<w:trackRevisions/>"});
    const CliResult r = cli({"--list", path("list.csv"), "--folder", path("docs"), "--revision-author", "Zoë Q"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string xml = readPart(dir / "docs/a.docx", "word/document.xml");
    EXPECT_NE(xml.find("w:author=\"Zoë Q\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:delText>apple</w:delText>"), std::string::npos) << xml;
}

// One encrypted document is run four times: without a password, with a wrong one, with one set
// only in the process, and with the right one handed in.
TEST_F(CliTest, PasswordsComeFromTheEnvironment) {
    writeDocx(dir / "plain.docx", {{"apple"}});
    // The encrypted file is written into docs while plain.docx stays outside it, so the runs see
    // only the locked copy.
    dir.write("docs/secret.docx", word::crypto::encryptPackage(readFile(dir / "plain.docx"), u"s3cret"));
    const std::string before = readFile(dir / "docs/secret.docx");
    // With no password option the document fails and the run ends with status 1, leaving the file
    // untouched.
    const CliResult without = cli({"--list", path("list.csv"), "--folder", path("docs"), "--json"});
    EXPECT_EQ(without.exitCode, 1);
    EXPECT_NE(without.out.find("\"status\": \"failed\""), std::string::npos) << without.out;
    EXPECT_EQ(readFile(dir / "docs/secret.docx"), before);
    // No password given: the reason says one is needed, not that a password was wrong.
    EXPECT_NE(without.out.find("needs a password to open, and none was given"), std::string::npos) << without.out;
    // The option names the variable, and its value comes only through the Environment argument.
    const CliResult wrong =
        cli({"--list", path("list.csv"), "--folder", path("docs"), "--json", "--open-password-env", "TARNWICK_TEST_PW"},
            {{"TARNWICK_TEST_PW", "guess"}});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.out.find("The password is incorrect"), std::string::npos) << wrong.out;

    // The run sees the environment it is handed, never the process's own.
    ::setenv("TARNWICK_TEST_PW", "s3cret", 1);
    // The variable is set in the process around this one call only and removed right after, so no
    // later test can depend on it.
    const CliResult notHanded = cli(
        {"--list", path("list.csv"), "--folder", path("docs"), "--json", "--open-password-env", "TARNWICK_TEST_PW"});
    ::unsetenv("TARNWICK_TEST_PW");
    // An option naming a variable that the handed environment lacks stops the run at start with
    // status 2.
    EXPECT_EQ(notHanded.exitCode, 2);
    EXPECT_NE(notHanded.err.find("TARNWICK_TEST_PW is not set"), std::string::npos) << notHanded.err;

    const CliResult with =
        cli({"--list", path("list.csv"), "--folder", path("docs"), "--json", "--open-password-env", "TARNWICK_TEST_PW"},
            {{"TARNWICK_TEST_PW", "s3cret"}});
    EXPECT_EQ(with.exitCode, 0) << with.out << with.err;
    EXPECT_NE(with.out.find("\"status\": \"changed\""), std::string::npos) << with.out;
    // The changed file differs from before yet is still a compound file, so it was saved encrypted
    // again.
    EXPECT_NE(readFile(dir / "docs/secret.docx"), before);
    EXPECT_TRUE(word::crypto::isCompoundFile(readFile(dir / "docs/secret.docx")));  // saved encrypted again
}

// The site password tried when no password is given is a setting: the
// default opens a document locked with it, another value or none does not.
TEST_F(CliTest, FallbackPasswordIsASetting) {
    // One locked document is run under four settings, and the run must exit 0 only where the
    // document opens.
    writeDocx(dir / "plain.docx", {{"apple"}});
    const std::string locked = word::crypto::encryptPackage(readFile(dir / "plain.docx"), u"qvz");
    struct Case {
        cli::Environment environment;
        std::vector<std::string> extra;
        int exitCode;
    };
    // The first case has no option and relies on the default fallback. An empty value still counts
    // as a value and does not bring the default back.
    for (const Case& c : {Case{{}, {}, 0}, Case{{{"SITE_PW", "other"}}, {"--fallback-password-env", "SITE_PW"}, 1},
                          Case{{{"SITE_PW", ""}}, {"--fallback-password-env", "SITE_PW"}, 1},
                          Case{{{"SITE_PW", "qvz"}}, {"--fallback-password-env", "SITE_PW"}, 0}}) {
        // The locked file is rewritten before each case, because a case that opens it saves it
        // changed.
        dir.write("docs/site.docx", locked);
        std::vector<std::string> args{"--list", path("list.csv"), "--folder", path("docs"), "--json"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult r = cli(args, c.environment);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        // The file keeps its locked bytes exactly when the run failed, and is rewritten exactly
        // when it succeeded.
        EXPECT_EQ(readFile(dir / "docs/site.docx") == locked, c.exitCode != 0);
    }
}

// A project saved from options carries the list rows, the folder and settings such as --backup.
// Options given with --project replace the saved ones.
TEST_F(CliTest, SavedProjectCarriesSettingsAndListAndOptionsOverrideIt) {
    doc("a.docx", {{"apple"}, "apple"});
    const std::string before = readFile(dir / "docs/a.docx");
    // --save-project writes the project and returns without processing any document.
    const CliResult save = cli({"--list", path("list.csv"), "--folder", path("docs"), "--backup", "--open-password-env",
                                "TARNWICK_TEST_PW", "--save-project", path("site.mfs")},
                               {{"TARNWICK_TEST_PW", "never-in-clear"}});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    EXPECT_EQ(readFile(dir / "docs/a.docx"), before);  // saving a project runs nothing
    // The password value handed in the environment must not appear in the saved file.
    EXPECT_EQ(readFile(dir / "site.mfs").find("never-in-clear"), std::string::npos);

    // With list.csv gone, the run below can only get its rows from the project.
    std::filesystem::remove(dir / "list.csv");  // the rows travel inside the project
    const CliResult search = cli({"--project", path("site.mfs"), "--search-only", "--json"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    EXPECT_NE(search.out.find("\"place\": \"HeaderCount\", \"count\": 1"), std::string::npos) << search.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "docs/a.docx.bak"));  // the project's backup setting

    std::filesystem::create_directories(dir / "other");
    writeDocx(dir / "other/b.docx", {{"apple apple"}});
    // --folder replaces the project's folder, so only other/b.docx is processed and docs/a.docx
    // does not appear.
    const CliResult elsewhere = cli({"--project", path("site.mfs"), "--folder", path("other"), "--json"});
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_NE(elsewhere.out.find("other/b.docx"), std::string::npos) << elsewhere.out;
    EXPECT_EQ(elsewhere.out.find("docs/a.docx"), std::string::npos) << elsewhere.out;
    EXPECT_EQ(visibleText(readPart(dir / "other/b.docx", "word/document.xml")), "pear pear");
}

// By default an owner file next to a document stops that document. --ignore-owner-files, given
// directly or saved in a project, lets it be processed.
TEST_F(CliTest, IgnoringOwnerFilesIsAnOptionAndAProjectSetting) {
    doc("a.docx", {{"apple"}});
    dir.write("docs/~$a.docx", "stale");
    const CliResult held = cli({"--list", path("list.csv"), "--folder", path("docs")});
    EXPECT_EQ(held.exitCode, 1) << held.out;
    // The status is 1, and the text report names the owner file's path as the reason a.docx was
    // left as it was.
    EXPECT_NE(held.out.find(path("docs/~$a.docx")), std::string::npos) << held.out;  // the reason names it
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")), "apple");

    const CliResult save = cli({"--list", path("list.csv"), "--folder", path("docs"), "--ignore-owner-files",
                                "--save-project", path("site.mfs")});
    ASSERT_EQ(save.exitCode, 0) << save.err;
    // This run uses the project with no other options, so the ignore setting can only come from
    // the saved file.
    const CliResult run = cli({"--project", path("site.mfs")});
    EXPECT_EQ(visibleText(readPart(dir / "docs/a.docx", "word/document.xml")), "pear") << run.out;
}

// documentsAtATime chooses how many documents run at once from the --jobs value, the project's
// value and the core count. A 0 in either of the first two means not given.
TEST(CliJobs, JobsOptionOverridesTheProjectWhichOverridesTheCores) {
    struct Case {
        unsigned jobsOption;
        int32_t projectValue;
        unsigned cores;
        unsigned expected;
    };
    const Case cases[] = {
        {0, 0, 8, 8},                    // neither given: the machine's cores
        {0, 0, 0, 1},                    // the machine cannot tell: one at a time
        {0, 3, 8, 3},                    // the project's number
        {2, 3, 8, 2},                    // --jobs wins over the project
        {5, 0, 1, 5},                    // and over the cores
        {0, 1 << 30, 8, cli::kMaxJobs},  // a hand-made project cannot exceed --jobs's limit
    };
    // The three inputs are printed on failure so the failing case is clear.
    for (const auto& c : cases)
        EXPECT_EQ(documentsAtATime(c.jobsOption, c.projectValue, c.cores), c.expected)
            << c.jobsOption << " " << c.projectValue << " " << c.cores;
}

// A project that cannot be parsed and one that does not exist both stop the run with status 2,
// each with its own message, even though --folder is valid.
TEST_F(CliTest, DamagedOrMissingProjectDoesNotStart) {
    dir.write("damaged.mfs", "not a project");
    const CliResult damaged = cli({"--project", path("damaged.mfs"), "--folder", path("docs")});
    EXPECT_EQ(damaged.exitCode, 2);
    EXPECT_NE(damaged.err.find("could not be read"), std::string::npos) << damaged.err;
    const CliResult missing = cli({"--project", path("missing.mfs"), "--folder", path("docs")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("project file not found"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace tarnwick
