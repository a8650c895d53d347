// One job split over several machines: the slices of --shard K/N, and their
// reports merged by --merge-reports.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "InProcessCli.h"
#include "ListRows.h"
#include "cli/JsonValue.h"
#include "cli/RunCli.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

using CliResult = testing::InProcessResult;
using testing::replaceAll;

// Runs the command line in this process and returns its exit code, standard output and standard
// error.
CliResult cli(std::vector<std::string> args) {
    return testing::runCliInProcess(std::move(args));
}

// Each test gets its own temporary folder of the ProgramFolder kind. path() turns a name inside it
// into an absolute path string for use as an argument.
class MergeTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir / name).string(); }

    TempFolder dir{TempFolder::ProgramFolder};
};

class ShardTest : public MergeTest {
protected:
    void SetUp() override {
        fs::create_directories(dir / "docs/sub/deeper");
        // A replacement that contains its find text: a document processed
        // twice shows it ("apple pie pie").
        dir.write("list.csv", std::string(testing::kHeadings) + testing::listRow("apple", "apple pie", true) +
                                  testing::listRow("plum", "fig"));
        // 24 documents spread over three depths by i % 3. Each text has i % 4 x's, "apple" unless
        // i % 5 is 0, and "plum" when i is odd. For i divisible by 7, "apple" is the second text
        // given to writeDocx.
        for (int i = 0; i < 24; ++i) {
            const std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "sub/" : "sub/deeper/";
            writeDocx(dir / "docs" / (folder + "d" + std::to_string(i) + ".docx"),
                      {{std::string(i % 4, 'x') + (i % 5 ? " apple " : " none ") + (i % 2 ? "plum" : "")},
                       i % 7 ? "" : "apple"});
        }
        // A damaged package and a "~$" owner file sit among the documents, so the slices and the
        // one run must treat them alike.
        dir.write("docs/sub/broken.docx", "PK damaged");
        dir.write("docs/~$d3.docx", "owner");
        // whole/ is an identical copy used by the one-run comparison, so the slices' replacements
        // in docs/ cannot change what it sees.
        fs::copy(dir / "docs", dir / "whole", fs::copy_options::recursive);
        // A path list in an order of its own, not the walk's.
        std::string lines, wholeLines;
        // The odd i from 23 down to 1 give 12 documents listed in descending order, and
        // broken.docx is added last, for 13 paths in all.
        for (int i = 23; i >= 0; i -= 2) {
            const std::string folder = i % 3 == 0 ? "" : i % 3 == 1 ? "sub/" : "sub/deeper/";
            const std::string name = folder + "d" + std::to_string(i) + ".docx\n";
            lines += path("docs/") + name;
            wholeLines += path("whole/") + name;
        }
        dir.write("paths.txt", lines + path("docs/sub/broken.docx") + "\n");
        dir.write("whole-paths.txt", wholeLines + path("whole/sub/broken.docx") + "\n");
    }
};

struct Source {
    const char* name;
    // Arguments naming the documents; "@" stands for the temporary folder until expand replaces
    // it.
    std::vector<std::string> slices;     // the documents of the slices' runs
    std::vector<std::string> oneRun;     // the same documents for one run
    std::vector<std::string> mergeArgs;  // what the merge is told about their order
};

class ShardSourceTest : public ShardTest, public ::testing::WithParamInterface<Source> {};

TEST_P(ShardSourceTest, FourSlicesTakeEveryDocumentOnceAndMergeIntoTheOneRunReport) {
    // Replaces every "@" with the test folder, so parameter values can be written before the
    // folder exists.
    const auto expand = [this](std::vector<std::string> args) {
        for (auto& a : args) a = replaceAll(a, "@", dir.path().string());
        return args;
    };
    // search-only comes first and changes nothing, so only the keep-dates pass replaces in docs/.
    // The check after the loop relies on that to expect each document changed exactly once.
    for (const char* mode : {"--search-only", "--keep-dates"}) {
        SCOPED_TRACE(mode);
        std::vector<std::string> reports;
        std::map<std::string, int> seen;  // path -> number of slices that listed it
        // k = 1 and 3 run with one job, k = 2 and 4 with two.
        for (int k = 1; k <= 4; ++k) {
            // Two slices walk on one job, two on several, so both ways of
            // choosing documents honour the slice.
            std::vector<std::string> args = expand(GetParam().slices);
            for (const std::string& a :
                 {std::string("--list"), path("list.csv"), std::string("--json"), std::string("--no-journal"),
                  std::string(mode), std::string("--shard"), std::to_string(k) + "/4", std::string("--jobs"),
                  std::string(k % 2 ? "1" : "2")})
                args.push_back(a);
            const CliResult slice = cli(args);
            // Exit codes 0 and 1 pass; anything higher stops the test before the output is parsed.
            ASSERT_LE(slice.exitCode, 1) << slice.err;
            std::string error;
            const auto parsed = cli::parseJson(slice.out, error);
            ASSERT_TRUE(parsed) << error;
            // Counts how many slice reports name each path; the checks below need every count to
            // be 1.
            for (const auto& document : parsed->member("documents")->items) ++seen[document.member("path")->text];
            reports.push_back(path("slice" + std::to_string(k) + ".json"));
            dir.write("slice" + std::to_string(k) + ".json", slice.out);
        }
        std::vector<std::string> oneRunArgs = expand(GetParam().oneRun);
        for (const std::string& a : {std::string("--list"), path("list.csv"), std::string("--json"),
                                     std::string("--no-journal"), std::string(mode)})
            oneRunArgs.push_back(a);
        const CliResult whole = cli(oneRunArgs);
        // The one run reads whole/, so its paths are rewritten to docs/ before they are compared
        // with the merged report.
        const std::string expected = replaceAll(whole.out, path("whole"), path("docs"));
        std::string wholeError;
        const auto wholeReport = cli::parseJson(whole.out, wholeError);
        ASSERT_TRUE(wholeReport) << wholeError;
        // As many distinct paths as the one run reports, each seen once: the four slices split the
        // documents with no gap and no overlap.
        EXPECT_EQ(seen.size(), wholeReport->member("documents")->items.size());
        for (const auto& [p, n] : seen) EXPECT_EQ(n, 1) << p;

        // The text report too, where the one run can be repeated without
        // changing the documents.
        const bool searchOnly = std::string(mode) == "--search-only";
        // The text form is compared only in search-only mode. A second keep-dates run of the one
        // job would find whole/ already replaced. The nullptr entry is skipped.
        for (const char* format : {"--json", searchOnly ? "--no-progress" : nullptr}) {
            if (!format) continue;
            std::vector<std::string> mergeArgs = {"--merge-reports"};
            mergeArgs.insert(mergeArgs.end(), reports.rbegin(), reports.rend());  // any order of the slices
            // For the path list, the merge also gets --files so it can order documents as the list
            // does. The folder walk passes nothing extra.
            for (const auto& a : expand(GetParam().mergeArgs)) mergeArgs.push_back(a);
            mergeArgs.push_back(format);
            const CliResult merged = cli(mergeArgs);
            EXPECT_EQ(merged.exitCode, whole.exitCode) << merged.err;
            if (std::string(format) == "--json") {
                EXPECT_EQ(merged.out, expected);
            } else {
                // Drops --json so the repeated one run prints its text report for comparison.
                oneRunArgs.erase(std::find(oneRunArgs.begin(), oneRunArgs.end(), "--json"));
                EXPECT_EQ(merged.out, replaceAll(cli(oneRunArgs).out, path("whole"), path("docs")));
            }
        }
    }
    // Each document the slices replaced in was replaced in once.
    for (const auto& e : fs::recursive_directory_iterator(dir / "docs")) {
        // Skips anything that is not a .docx, the owner files starting with '~', and the damaged
        // package, which has no document part to read.
        if (!e.is_regular_file() || e.path().extension() != ".docx" || e.path().filename().string()[0] == '~') continue;
        if (e.path().filename() == "broken.docx") continue;
        const std::string text = visibleText(readPart(e.path(), "word/document.xml"));
        // Replacing "apple" with "apple pie" twice would leave "pie pie".
        EXPECT_EQ(text.find("pie pie"), std::string::npos) << e.path() << ": " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ShardSourceTest,
    ::testing::Values(
        Source{"FolderWalk", {"--folder", "@/docs", "--subfolders"}, {"--folder", "@/whole", "--subfolders"}, {}},
        Source{"PathList", {"--files", "@/paths.txt"}, {"--files", "@/whole-paths.txt"}, {"--files", "@/paths.txt"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadMerge {
    const char* name;
    // Each entry is written as r1.json, r2.json, and so on in order. "!" writes nothing but still
    // passes that path.
    std::vector<std::string> reports;  // file contents; "!" a file that does not exist
    const char* message;
};

class BadMergeTest : public MergeTest, public ::testing::WithParamInterface<BadMerge> {};

// One changed document whose row 1 was found twice in the body, with totals that agree with that
// count. kOther is one unchanged document at another path.
const char* kGood =
    R"({"mode": "replace", "totalFiles": 1, "processedCount": 1, "changedFileCount": 1, "changeCount": 2, )"
    R"("documents": [{"path": "/d/a.docx", "status": "changed", "counts": [{"row": 1, "find": "apple", "place": )"
    R"("BodyCount", "count": 2}]}]})";
const char* kOther =
    R"({"mode": "replace", "totalFiles": 1, "processedCount": 1, "changedFileCount": 0, "changeCount": 0, )"
    R"("documents": [{"path": "/d/b.docx", "status": "unchanged", "counts": []}]})";

// Every bad merge must exit with 2, name the problem on standard error, and print nothing on
// standard output.
TEST_P(BadMergeTest, ExitsTwoWithAMessageAndNoReport) {
    std::vector<std::string> args = {"--merge-reports"};
    int n = 0;
    for (const std::string& content : GetParam().reports) {
        const std::string name = "r" + std::to_string(++n) + ".json";
        if (content != "!") dir.write(name, content);
        args.push_back(path(name));
    }
    args.push_back("--json");
    const CliResult r = cli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Each case changes kGood or kOther in one way: a missing, cut-off or trailing file, the same
// document twice, another mode or list, totals or counts that disagree, or values out of range.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMergeTest,
    ::testing::Values(
        BadMerge{"Missing", {kGood, "!"}, "cannot be read"},
        BadMerge{"CutOff", {kGood, std::string(kOther).substr(0, 60)}, "is not JSON"},
        BadMerge{"TrailingText", {kGood, std::string(kOther) + "x"}, "text after the end"},
        BadMerge{"Overlapping", {kGood, kGood}, "not slices of one job"},
        BadMerge{"OtherMode", {kGood, replaceAll(kOther, "replace", "search")}, "from a search run"},
        BadMerge{"EditedTotals", {replaceAll(kGood, "\"count\": 2", "\"count\": 3")}, "do not add up"},
        BadMerge{"OtherList",
                 {kGood, replaceAll(replaceAll(kGood, "a.docx", "c.docx"), "apple", "plum")},
                 "not made with the same list"},
        BadMerge{"UnknownPlace", {replaceAll(kGood, "BodyCount", "Elsewhere")}, "unknown place"},
        BadMerge{"Fraction", {replaceAll(kGood, "\"totalFiles\": 1", "\"totalFiles\": 1.5")}, "whole number"},
        BadMerge{"NotAReport", {"[1, 2]"}, "not a run's report"},
        BadMerge{"DeepNesting", {std::string(100, '[') + std::string(100, ']')}, "nested too deeply"},
        // Numbers from outside decide no allocation and cannot wrap.
        BadMerge{"RowPastAnyList", {replaceAll(kGood, "\"row\": 1", "\"row\": 2147483647")}, "names no row"},
        BadMerge{"TotalsThatWrap",
                 {replaceAll(replaceAll(kGood, "\"totalFiles\": 1", "\"totalFiles\": 4611686018427387904"),
                             "\"processedCount\": 1", "\"processedCount\": 4611686018427387904"),
                  replaceAll(replaceAll(kOther, "\"totalFiles\": 1", "\"totalFiles\": 4611686018427387904"),
                             "\"processedCount\": 1", "\"processedCount\": 4611686018427387904")},
                 "more documents than a run can"},
        BadMerge{"MoreProcessedThanSelected",
                 {replaceAll(kGood, "\"processedCount\": 1", "\"processedCount\": 2")},
                 "do not add up"},
        BadMerge{"BadOccurrence",
                 {replaceAll(replaceAll(kGood, "replace", "search"), "]}]}",
                             "], \"occurrences\": [{\"row\": 1, \"place\": \"Body\", \"n\": 0, \"before\": \"\", "
                             "\"found\": \"apple\", \"after\": \"\"}]}]}")},
                 "an occurrence without a valid row, place, n or texts"},
        BadMerge{
            "BadPathBytes", {replaceAll(kGood, "\"status\"", "\"pathBytes\": \"\\u0100\", \"status\"")}, "pathBytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MergeTest, AReportPastTheSizeBoundIsRefusedUnread) {
    // Sparse: the bound is checked as the file is read, not after.
    const auto big = dir / "big.json";
    dir.write("big.json", "");
    // 256 << 20 is 268,435,456 bytes, so the file is one byte past that. resize_file makes it
    // without writing its data.
    std::filesystem::resize_file(big, (256u << 20) + 1);
    const CliResult r = cli({"--merge-reports", big.string(), "--json"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("larger than"), std::string::npos) << r.err;
}

TEST_F(MergeTest, NeedsReportsAndTakesNoRunOptions) {
    // With no reports, or with run options such as --folder alongside, the merge is refused with
    // exit 2.
    EXPECT_EQ(cli({"--merge-reports"}).exitCode, 2);
    const CliResult withRun = cli({"--merge-reports", path("a.json"), "--folder", path("docs")});
    EXPECT_EQ(withRun.exitCode, 2);
    EXPECT_NE(withRun.err.find("takes reports"), std::string::npos) << withRun.err;
}

TEST(JsonValue, ReadsEscapesAndRejectsLoneSurrogates) {
    std::string error;
    const auto v =
        cli::parseJson(R"({"s": "a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00", "n": -12, "t": true, "z": null})", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->member("s")->text, "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(v->member("n")->number, -12);
    EXPECT_TRUE(v->member("t")->boolean);
    EXPECT_EQ(v->member("z")->kind, cli::JsonValue::Kind::Null);
    // Rejects lone high and low surrogates, a raw newline in a string, a leading zero, a missing
    // colon, a trailing comma, a cut-off literal and empty input.
    for (const char* bad : {R"("\ud83d")", R"("\ude00")", "\"a\nb\"", "01", "{\"a\" 1}", "[1,]", "tru", ""})
        EXPECT_FALSE(cli::parseJson(bad, error)) << bad;
}

}  // namespace
}  // namespace tarnwick
