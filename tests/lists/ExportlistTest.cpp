/*
 * Tests Exportlist, which writes a list of entries to a file whose form is chosen by the
 * extension: .csv, .tab, .xls or .xlsx, in any letter case. Some tests compare the output with
 * stored golden files. Others import the output back through ImportList and expect the same rows.
 * Others check the overwrite prompt, the refusal of other extensions, failure logging and, when
 * LibreOffice is installed, that it reads the files. Every test writes into the fixture's work
 * folder mWork and records messages in mMessages. Unless a prompt is expected, that record's
 * numbers must stay empty.
 */
#include "lists/Exportlist.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>

#include "ListTestSupport.h"
#include "lists/ImportList.h"
#include "lists/workbook/Workbook.h"
#include "office/OfficeConverter.h"
#include "support/RecordingMessages.h"

namespace tarnwick {
namespace {

using testing::ListFolderTest;
using testing::readFile;
using testing::Row;
using testing::writeFile;

// Each Row is find text, replacement, search type and a 13-character flag string with one '0' or
// '1' per flag column, so 3 + 13 texts fill a list row. These four rows cover an empty
// replacement, an empty find, non-ASCII text and four search types.
const std::vector<Row> kGoldenRows = {
    {"Marrowfin", "Tarnwick", "Normal Search", "1110000000000"},
    {"caf\xC3\xA9 \xE2\x82\xAC", "", "Use Wildcards", "0001111111111"},
    {"", "only a replacement", "Sound Like", "1000000001010"},
    {"colour", "color", "Find All Word Form", "0000000000000"},
};

// Keys run Item-1, Item-2, … in row order; n is incremented before use, so the first row gets
// Item-1, not Item-0.
Entries goldenEntries(const std::vector<Row>& rows = kGoldenRows) {
    Entries e;
    int n = 0;
    for (const auto& r : rows) testing::addRow(e, r, u"Item-" + text::u16(std::to_string(++n)));
    return e;
}

// Only whether the variable is set counts, not its value; when set, the golden test copies its
// fresh output over the stored file, so that run's comparison passes by construction.
bool updateGolden() {
    return std::getenv("TARNWICK_UPDATE_GOLDEN") != nullptr;
}

// Golden files live in the fixtures folder under lists, under the same file name the test writes
// in mWork.
std::filesystem::path golden(const std::string& name) {
    return testing::fixturesDir() / "lists" / name;
}

// The parts of a zip package by name.
std::map<std::string, std::string> zipParts(const std::filesystem::path& file) {
    // Gives an empty map when the package cannot be opened; the caller asserts non-empty, so an
    // unreadable output fails instead of two empty maps comparing equal.
    std::map<std::string, std::string> parts;
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_RDONLY, &err);
    if (!z) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // Keyed by entry name, so comparing two maps ignores the order of entries inside the
        // archives.
        parts[st.name] = data;
    }
    zip_close(z);
    return parts;
}

// RecordingMessages records each message number and shown box, and answers prompts from the queue
// filled by queueAnswer.
class ExportlistTest : public ListFolderTest {
protected:
    testing::RecordingMessages mMessages;
};

// name becomes the test-name suffix; file is both the output name, whose extension picks the form,
// and the golden file's name.
struct GoldenCase {
    const char* name;
    const char* file;
    std::vector<Row> rows;
};

class ExportGolden : public ExportlistTest, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(ExportGolden, MatchesTheReviewedFile) {
    const auto& c = GetParam();
    const auto out = mWork / c.file;
    ASSERT_EQ(Exportlist(out, goldenEntries(c.rows), mMessages), ExportOutcome::Written);
    // Copying before the existence check lets one run with the variable set create a golden file
    // that is still missing.
    if (updateGolden())
        std::filesystem::copy_file(out, golden(c.file), std::filesystem::copy_options::overwrite_existing);
    // A missing golden file fails here and prints its path, instead of failing inside readFile or
    // zipParts.
    ASSERT_TRUE(std::filesystem::exists(golden(c.file))) << golden(c.file);
    // Workbook packages are compared per part; the other forms are compared byte for byte, so
    // their writers must give identical bytes on every run.
    if (std::filesystem::path(c.file).extension() == ".xlsx") {
        // Part by part; the package's creation time is the only part that differs between runs.
        auto ours = zipParts(out);
        auto expected = zipParts(golden(c.file));
        ours.erase("docProps/core.xml");
        expected.erase("docProps/core.xml");
        // Guards against both maps being empty after removing the creation-time part, which would
        // make the equality below pass vacuously.
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(ours, expected);
    } else {
        EXPECT_EQ(readFile(out), readFile(golden(c.file)));
    }
}

// One row with non-ASCII text in both find and replacement, kept in a golden file of its own.
const std::vector<Row> kSnowmanRows = {{"snow \xE2\x98\x83", "caf\xC3\xA9", "Normal Search", "1000000000000"}};

// The lambda turns each case name into the test name, giving names such as
// Forms/ExportGolden.Xlsx.
INSTANTIATE_TEST_SUITE_P(Forms, ExportGolden,
                         ::testing::Values(GoldenCase{"Csv", "golden.csv", kGoldenRows},
                                           GoldenCase{"Tab", "golden.tab", kGoldenRows},
                                           GoldenCase{"CsvUtf8", "golden-utf8.csv", kSnowmanRows},
                                           GoldenCase{"Xls", "golden.xls", kGoldenRows},
                                           GoldenCase{"Xlsx", "golden.xlsx", kGoldenRows}),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is an extension without its dot, appended to the output's base name.
class ExportRoundTrip : public ExportlistTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExportRoundTrip, ImportGivesBackTheSameEntries) {
    std::vector<Row> rows = kGoldenRows;
    // The lower-case search type and the replacement's leading and trailing blanks must come back
    // exactly as written.
    rows.push_back({"\xE2\x98\x83 \xF0\x9D\x84\x9E", "  spaced  ", "use wildcards", "1111111111111"});
    rows.push_back({"01", "1.50", "Normal Search", "0101010101010"});         // texts that look like numbers stay texts
    rows.push_back({"say \"hi\"", "a'b", "Normal Search", "0000000000001"});  // a quote inside, not in front
    const auto out = mWork / (std::string("list.") + GetParam());
    ASSERT_EQ(Exportlist(out, goldenEntries(rows), mMessages), ExportOutcome::Written);
    Entries back;
    ASSERT_EQ(ImportList(out, back, false, mMessages), ImportOutcome::Imported);
    // rowsOf lists the rows in key order, so equality checks order, every text, the search type
    // and all 13 flags.
    EXPECT_EQ(testing::rowsOf(back), rows);
    // A round trip into a new file shows no message at all: there is no prompt and no warning.
    EXPECT_TRUE(mMessages.numbers().empty());
}

// Cells that break naive writers and readers, each as a find and as a
// replacement text, through every form.
TEST_P(ExportRoundTrip, NastyCellsComeBackIdentical) {
    // Twenty-seven texts; the index arithmetic below relies only on the list's size, so entries
    // can be added freely.
    const std::vector<std::string> nasty = {
        "Smith, John",
        "\"quoted\"",
        "say \"hi\", then \"bye\"",
        "two\r\nlines",
        "lone\nline feed",
        "lone\rreturn",
        "tab\there",
        "\tleading tab",
        "  leading and trailing blanks  ",
        " ",
        std::string(1000, 'x'),
        std::string(400, ',') + std::string(300, '"') + std::string(300, '\t'),
        "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC",           // Greek
        "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC",                           // Chinese
        "\xE2\x82\xAC beside \xC5\x81",                                               // euro sign beside L with stroke
        "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A",  // Hebrew, Arabic
        "\xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                          // emoji, one with a skin tone
        "=1+2",
        "+31 20 555",
        "-minus",
        "@SUM(A1:A2)",
        "=HYPERLINK(\"http://x\",\"y\")",
        "'=already guarded",
        "''@twice",
        "'",
        "it's plain",
        "",
    };
    std::vector<Row> rows;
    for (size_t i = 0; i < nasty.size(); ++i) {
        // Shifting by seven is a rotation, so every text is used once as a find and once as a
        // replacement; with 27 texts, i = 20 pairs "-minus" with nasty[0], "Smith, John".
        const std::string& other = nasty[(i + 7) % nasty.size()];
        // Odd rows set only the first flag and even rows only the last, so both ends of the flag
        // columns are checked.
        rows.push_back({nasty[i], other, "Normal Search", i % 2 ? "1000000000000" : "0000000000001"});
    }
    const auto out = mWork / (std::string("nasty.") + GetParam());
    ASSERT_EQ(Exportlist(out, goldenEntries(rows), mMessages), ExportOutcome::Written);
    Entries back;
    ASSERT_EQ(ImportList(out, back, false, mMessages), ImportOutcome::Imported);
    const auto got = testing::rowsOf(back);
    // The size check comes first, so the per-row loop never reads past the end of got; the row
    // index in each failure names the offending text.
    ASSERT_EQ(got.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(got[i], rows[i]) << "row " << i;
    EXPECT_TRUE(mMessages.numbers().empty());
}

// Every form, with lower-case extensions; letter case is covered by ExportExtension.
INSTANTIATE_TEST_SUITE_P(Forms, ExportRoundTrip, ::testing::Values("xls", "xlsx", "csv", "tab"));

struct FormCase {
    const char* file;
    // Only this many leading bytes of the written file are compared.
    std::string start;  // the file's first bytes
};

class ExportExtension : public ExportlistTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(ExportExtension, LetterCaseDoesNotMatter) {
    const auto out = mWork / GetParam().file;
    ASSERT_EQ(Exportlist(out, goldenEntries(), mMessages), ExportOutcome::Written);
    // Only the start of the file is checked: it shows which writer the extension chose.
    EXPECT_EQ(readFile(out).substr(0, GetParam().start.size()), GetParam().start);
}

// Each form is named in mixed or upper case; the text forms start with a leading mark and then the
// first headings joined by the form's separator, and the workbook forms start with their own
// signature bytes.
INSTANTIATE_TEST_SUITE_P(Names, ExportExtension,
                         ::testing::Values(FormCase{"l.CSV",
                                                    "\xEF\xBB\xBF"
                                                    "Find What,Replace With,"},
                                           FormCase{"l.Tab",
                                                    "\xEF\xBB\xBF"
                                                    "Find What\tReplace With\t"},
                                           FormCase{"l.Xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
                                           FormCase{"l.XLSX", "PK\x03\x04"}));

// "l.csv.bak" shows that only the last extension counts, and "l.xlsm" that a name starting with a
// workbook extension is not enough; an existing file with an unknown extension is not even
// prompted for.
TEST_F(ExportlistTest, OtherExtensionsWriteNothingAndAskNothing) {
    writeFile(mWork / "keep.txt", "precious");
    for (const char* name : {"keep.txt", "noext", "l.xlsm", "l.csv.bak"}) {
        EXPECT_EQ(Exportlist(mWork / name, goldenEntries(), mMessages), ExportOutcome::UnknownForm) << name;
    }
    EXPECT_TRUE(mMessages.numbers().empty());
    EXPECT_EQ(readFile(mWork / "keep.txt"), "precious");
    // The folder still holds only keep.txt, so no file was created for any refused name.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mWork.path()), {}), 1);
}

TEST_F(ExportlistTest, AnExistingFileIsReplacedOnlyAfterYes) {
    const auto out = mWork / "l.csv";
    writeFile(out, "precious");
    // The queued No answers the prompt about replacing the existing file; the export reports
    // Declined and leaves the old bytes.
    mMessages.queueAnswer(Answer::No);
    EXPECT_EQ(Exportlist(out, goldenEntries(), mMessages), ExportOutcome::Declined);
    EXPECT_EQ(readFile(out), "precious");
    mMessages.queueAnswer(Answer::Yes);
    EXPECT_EQ(Exportlist(out, goldenEntries(), mMessages), ExportOutcome::Written);
    // Twelve bytes are the three-byte leading mark plus the nine characters of "Find What",
    // showing the old content was replaced.
    EXPECT_EQ(readFile(out).substr(0, 12),
              "\xEF\xBB\xBF"
              "Find What");
    // Message 1005 is shown before each of the two exports, once for each time the file already
    // exists.
    EXPECT_EQ(mMessages.numbers(), (std::vector<int>{1005, 1005}));
    EXPECT_EQ(mMessages.shown()[0].buttons, Buttons::YesNo);
}

TEST_F(ExportlistTest, AnEmptyListWritesTheHeadingsAlone) {
    const auto out = mWork / "l.tab";
    // An empty list is not refused: the heading row is written on its own.
    ASSERT_EQ(Exportlist(out, Entries{}, mMessages), ExportOutcome::Written);
    const std::string content = readFile(out);
    // One line: 16 headings joined by 15 tabs, ended by CR LF.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 1);
    EXPECT_EQ(std::count(content.begin(), content.end(), '\t'), 15);
    EXPECT_EQ(content.substr(content.size() - 2), "\r\n");
}

TEST_F(ExportlistTest, ACommaInAFindTextIsQuotedAndReadsBack) {
    const auto out = mWork / "l.csv";
    ASSERT_EQ(
        Exportlist(out, goldenEntries({{"Smith, John", "John Smith", "Normal Search", "1000000000000"}}), mMessages),
        ExportOutcome::Written);
    // Only the field holding a comma is quoted; the first flag is written as the word True.
    EXPECT_NE(readFile(out).find("\r\n\"Smith, John\",John Smith,Normal Search,True,"), std::string::npos);
    Entries back;
    EXPECT_EQ(ImportList(out, back, false, mMessages), ImportOutcome::Imported);
    EXPECT_EQ(testing::rowsOf(back),
              (std::vector<Row>{{"Smith, John", "John Smith", "Normal Search", "1000000000000"}}));
}

// A text that a spreadsheet would run as a formula reaches the text forms
// behind an apostrophe, and the workbook forms as a text cell.
TEST_F(ExportlistTest, FormulaLikeTextsAreWrittenAsText) {
    const std::vector<Row> rows = {{"=HYPERLINK(\"x\")", "@SUM(A1)", "Normal Search", "1000000000000"}};
    for (const char* name : {"f.csv", "f.tab"}) {
        ASSERT_EQ(Exportlist(mWork / name, goldenEntries(rows), mMessages), ExportOutcome::Written);
        const std::string content = readFile(mWork / name);
        // The text forms keep each guarded cell's apostrophe in the file, ahead of the formula
        // character.
        EXPECT_NE(content.find("'=HYPERLINK("), std::string::npos) << name;
        EXPECT_NE(content.find("'@SUM(A1)"), std::string::npos) << name;
    }
    // The workbook forms need no apostrophe: the cell is stored with the text type and reads back
    // unchanged.
    for (const auto& [name, format] :
         {std::pair{"f.xls", workbook::Format::Xls}, std::pair{"f.xlsx", workbook::Format::Xlsx}}) {
        ASSERT_EQ(Exportlist(mWork / name, goldenEntries(rows), mMessages), ExportOutcome::Written);
        workbook::Sheet sheet;
        // openFirstSheet gives a false value when the sheet opened, as this test and the ones
        // below rely on.
        ASSERT_FALSE(workbook::openFirstSheet(mWork / name, format, sheet));
        // Row 1 holds the headings, so cell (2, 1) is the first entry's find text.
        ASSERT_NE(sheet.cell(2, 1), nullptr);
        EXPECT_EQ(sheet.cell(2, 1)->type, workbook::CellType::Text) << name;
        EXPECT_EQ(sheet.cellText(2, 1), u"=HYPERLINK(\"x\")") << name;
    }
}

TEST_F(ExportlistTest, FailureIsLoggedAndLeavesTheOldFile) {
    // The folder "missing" does not exist, so the file cannot be created; the failure is written
    // to the error log with the procedure and form names.
    EXPECT_EQ(Exportlist(mWork / "missing" / "l.csv", goldenEntries(), mMessages), ExportOutcome::Failed);
    EXPECT_NE(errorLog().find("in procedure Exportlist at Line No. 40 of Form frmMain- "), std::string::npos)
        << errorLog();
    // A text too long for an .xls cell fails before anything replaces the old file.
    const auto out = mWork / "big.xls";
    writeFile(out, "old");
    // The old file exists, so the prompt comes first; the queued Yes lets the export proceed to
    // the failing write.
    mMessages.queueAnswer(Answer::Yes);
    EXPECT_EQ(Exportlist(out, goldenEntries({{std::string(40000, 'x'), "", "Normal Search", ""}}), mMessages),
              ExportOutcome::Failed);
    EXPECT_EQ(readFile(out), "old");
    // Exactly one message: the prompt for big.xls; neither failure shows a message of its own,
    // only the log records them.
    EXPECT_TRUE(mMessages.numbers() == std::vector<int>{1005});
}

// Other programs read our workbook: LibreOffice converts it to text.
TEST_F(ExportlistTest, LibreOfficeReadsOurXls) {
    // Probes for soffice through the shell and skips, rather than fails, where it is absent.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    const auto out = mWork / "list.xls";
    ASSERT_EQ(Exportlist(out, goldenEntries(), mMessages), ExportOutcome::Written);
    // Runs inside mWork with HOME and the user-installation profile also inside mWork, under the
    // office::kPrivateFolderPrefix name, so no existing profile is used; timeout bounds a hung
    // conversion to 120 seconds.
    const std::string command = "cd '" + mWork.path().string() + "' && HOME='" + mWork.path().string() +
                                "' timeout 120 soffice -env:UserInstallation=file://" + mWork.path().string() + "/" +
                                std::string(office::kPrivateFolderPrefix) +  // not taken for the user's office
                                "profile --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' "
                                "--outdir out list.xls >/dev/null 2>&1";
    // A nonzero status means the conversion failed or was stopped by timeout.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string csv = readFile(mWork / "out" / "list.csv");
    ASSERT_FALSE(csv.empty());
    // LibreOffice shows logical cells of a workbook as TRUE/FALSE or as 1/0.
    for (const char* from : {"TRUE", "1"}) {
        // Each search restarts from the front, so overlapping matches are caught: ",1,1," becomes
        // ",T,1," and then ",T,T,"; ",T," never matches again, so the loop ends.
        for (size_t p; (p = csv.find(std::string(",") + from + ",")) != std::string::npos;)
            csv.replace(p, std::strlen(from) + 2, ",T,");
    }
    EXPECT_NE(csv.find("Find What,Replace With,Search Type,Search Location body,Search Location header,"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find("Marrowfin,Tarnwick,Normal Search,"), std::string::npos) << csv;
    EXPECT_NE(csv.find("caf\xC3\xA9 \xE2\x82\xAC,,Use Wildcards,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",only a replacement,Sound Like,"), std::string::npos) << csv;
    // Five newlines: the heading line plus one line for each of the four golden rows.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
}

// A spreadsheet opening our .csv (formulas evaluated, as on a double click)
// sees every text as the text it is: quoted fields whole, UTF-8 by the mark,
// and formula-like texts as text behind their apostrophe.
TEST_F(ExportlistTest, LibreOfficeReadsOurCsvAsText) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "LibreOffice is not installed";
    const auto out = mWork / "list.csv";
    // Find texts that a spreadsheet would take as a formula or a number; replacements with a
    // comma, quotes and non-ASCII letters.
    const std::vector<Row> rows = {
        {"=1+2", "Smith, John", "Normal Search", "1000000000000"},
        {"@SUM(A1)", "say \"hi\"", "Normal Search", "1000000000000"},
        {"-3", "\xE2\x82\xAC \xC5\x81 \xCE\xB1 \xE4\xB8\xAD", "Normal Search", "1000000000000"},
    };
    ASSERT_EQ(Exportlist(out, goldenEntries(rows), mMessages), ExportOutcome::Written);
    const std::string command = "cd '" + mWork.path().string() + "' && HOME='" + mWork.path().string() +
                                "' timeout 120 soffice -env:UserInstallation=file://" + mWork.path().string() + "/" +
                                std::string(office::kPrivateFolderPrefix) +
                                "profile --headless --infilter=CSV:44,34,76,1 --convert-to xlsx "
                                "--outdir out list.csv >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    workbook::Sheet sheet;
    ASSERT_FALSE(workbook::openFirstSheet(mWork / "out" / "list.xlsx", workbook::Format::Xlsx, sheet));
    // All 16 columns and no more: a quoted comma did not split a cell.
    EXPECT_EQ(sheet.usedColumns(), kListColumns);
    // Rows 2 to 4 are the entries; their find and replacement cells must all be text, not formulas
    // or numbers.
    for (uint32_t r = 2; r <= 4; ++r)
        for (uint32_t c = 1; c <= 2; ++c) {
            ASSERT_NE(sheet.cell(r, c), nullptr);
            EXPECT_EQ(sheet.cell(r, c)->type, workbook::CellType::Text) << r << "," << c;
        }
    // The apostrophe survives as part of the text, so the cell was not evaluated as a formula.
    EXPECT_EQ(sheet.cellText(2, 1), u"'=1+2");
    EXPECT_EQ(sheet.cellText(2, 2), u"Smith, John");
    EXPECT_EQ(sheet.cellText(3, 1), u"'@SUM(A1)");
    EXPECT_EQ(sheet.cellText(3, 2), u"say \"hi\"");
    EXPECT_EQ(sheet.cellText(4, 1), u"'-3");
    EXPECT_EQ(sheet.cellText(4, 2), u"€ Ł α 中");
}

}  // namespace
}  // namespace tarnwick
