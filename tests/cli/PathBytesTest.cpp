// Names on disk are bytes: a folder or file whose name is not UTF-8 is found
// and edited through every way the command line names documents.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/RunCli.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::readPart;
using testing::TempFolder;
using testing::visibleText;
using testing::writeDocx;

// A single row that replaces "apple" by "pear" in the body only, with every other location and
// option False.
constexpr const char* kList =
    "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,"
    "Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,"
    "Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,"
    "Find Whole Word Only,Inside Field Codes,Replace First Only\r\n"
    "apple,pear,Normal Search,True,False,False,False,False,False,False,False,False,False,False,False,False\r\n";

// name is the suffix of the instantiated test's name. pathList picks how the document reaches the
// command line.
struct PathCase {
    const char* name;
    bool pathList;  // --files with a file of paths, else --folder
};

class CliPathBytes : public ::testing::TestWithParam<PathCase> {};

// A folder and a file named with lone 0xE9 bytes, which are not valid UTF-8, sit beside lookalikes
// that hold two-byte UTF-8 sequences instead. A run that converted names lossily would miss the
// target or edit the lookalike.
TEST_P(CliPathBytes, NonUtf8NamesReachTheirFiles) {
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("list.csv", kList);
    const std::filesystem::path folder = dir / "caf\xE9";
    std::filesystem::create_directories(folder);
    const std::filesystem::path target = folder / "r\xE9sum\xE9.docx";
    // The names a lossy decoding would have turned these into.
    const std::filesystem::path lookalike = dir / "caf\xC3\xA9" / "r\xC3\xA9sum\xC3\xA9.docx";
    writeDocx(target, {{"apple"}});
    std::filesystem::create_directories(lookalike.parent_path());
    writeDocx(lookalike, {{"apple"}});

    std::vector<std::string> args = {"--no-progress", "--list", (dir / "list.csv").string()};
    if (GetParam().pathList) {
        // The list file carries the raw bytes of the path, one path per line.
        dir.write("paths.txt", target.string() + "\n");
        args.insert(args.end(), {"--files", (dir / "paths.txt").string()});
    } else {
        args.insert(args.end(), {"--folder", folder.string()});
    }
    std::ostringstream out, err;
    // runCli runs in process and writes to string streams, so the report and the errors can be
    // checked directly.
    const int exitCode = cli::runCli(args, {}, out, err);

    EXPECT_EQ(exitCode, 0) << err.str();
    EXPECT_EQ(visibleText(readPart(target, "word/document.xml")), "pear");
    // The lookalike still reads "apple", so the run reached exactly the bytes it was given.
    EXPECT_EQ(visibleText(readPart(lookalike, "word/document.xml")), "apple");
}

// Two names that display alike stay two documents in the JSON report, and
// the report merges as the run's own.
TEST(CliPathBytesReport, NamesThatDisplayAlikeStayApartAndMerge) {
    // Two files whose names differ in one non-UTF-8 byte; a lossy decoding could show both the
    // same way.
    TempFolder dir{TempFolder::ProgramFolder};
    dir.write("list.csv", kList);
    std::filesystem::create_directories(dir / "docs");
    writeDocx(dir / "docs" / "caf\xE9.docx", {{"apple"}});
    writeDocx(dir / "docs" / "caf\xE8.docx", {{"plum"}});
    std::ostringstream out, err;
    // --search-only changes nothing, and --json gives the report that is checked and then merged.
    ASSERT_EQ(cli::runCli({"--no-progress", "--search-only", "--json", "--list", (dir / "list.csv").string(),
                           "--folder", (dir / "docs").string()},
                          {}, out, err),
              0)
        << err.str();
    const std::string report = out.str();
    // In the report, the lone byte 0xE9 in the file name appears as a two-byte UTF-8 sequence, and
    // 0xE8 as a different one. The two documents therefore stay two distinct entries.
    EXPECT_NE(report.find("\"pathBytes\": \"" + (dir / "docs").string() + "/caf\xC3\xA9.docx\""), std::string::npos)
        << report;
    EXPECT_NE(report.find("\"pathBytes\": \"" + (dir / "docs").string() + "/caf\xC3\xA8.docx\""), std::string::npos)
        << report;
    // The report is saved so that --merge-reports can read it back.
    dir.write("run.json", report);

    std::ostringstream merged, mergeErr;
    ASSERT_EQ(cli::runCli({"--merge-reports", (dir / "run.json").string(), "--json"}, {}, merged, mergeErr), 0)
        << mergeErr.str();
    // Merging the single report must reproduce it byte for byte, so reading it back keeps each
    // name apart.
    EXPECT_EQ(merged.str(), report);
}

// Names each instance after PathCase::name, for example NonUtf8NamesReachTheirFiles/Folder.
INSTANTIATE_TEST_SUITE_P(Sources, CliPathBytes,
                         ::testing::Values(PathCase{"Folder", false}, PathCase{"PathList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
