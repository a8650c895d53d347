// A standard output the report cannot reach: the run must say so, on
// standard error and in its exit status, instead of ending as a success.
#include <gtest/gtest.h>

#include "CliRunner.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::CliProcess;
using testing::CliResult;
using testing::Stdout;
using testing::TempFolder;

struct Unwritable {
    const char* name;
    Stdout target;
    std::vector<std::string> extraArgs;
    const char* documentAfter;  // the document's text after the run
};

class ReportOutputTest : public ::testing::TestWithParam<Unwritable> {
protected:
    TempFolder dir{TempFolder::ProgramFolder};
};

TEST_P(ReportOutputTest, EndsWithStatusThreeAndAMessage) {
    dir.write("list.csv",
              "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location "
              "footer,Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin "
              "properties ,Search Location custom properties ,Search Location bookmark name,Search Location "
              "dropdown choices ,MatchCase,Find Whole Word Only,Inside Field Codes,Replace First Only\r\n"
              "apple,pear,Normal Search,True,False,False,False,False,False,False,False,False,False,False,False,"
              "False\r\n");
    std::filesystem::create_directories(dir / "docs");
    testing::writeDocx(dir / "docs/a.docx", {{"apple"}});
    std::vector<std::string> args = {"--no-progress", "--list", (dir / "list.csv").string(), "--folder",
                                     (dir / "docs").string()};
    args.insert(args.end(), GetParam().extraArgs.begin(), GetParam().extraArgs.end());
    const CliResult r = CliProcess(args, dir.path(), GetParam().target).wait();
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find("the report could not be written to standard output"), std::string::npos) << r.err;
    // Processed or not as the arguments say, and nothing of the report went
    // astray into a file the run opened.
    EXPECT_EQ(testing::visibleText(testing::readPart(dir / "docs/a.docx", "word/document.xml")),
              GetParam().documentAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportOutputTest,
                         ::testing::Values(Unwritable{"FullDeviceText", Stdout::DevFull, {}, "pear"},
                                           Unwritable{"FullDeviceJson", Stdout::DevFull, {"--json"}, "pear"},
                                           Unwritable{"ClosedText", Stdout::Closed, {"--jobs", "2"}, "pear"},
                                           Unwritable{"ClosedJson", Stdout::Closed, {"--json"}, "pear"},
                                           Unwritable{"ClosedHelp", Stdout::Closed, {"--help"}, "apple"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
