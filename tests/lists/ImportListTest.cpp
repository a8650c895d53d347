/*
 * Tests ImportList, which reads a .csv, .tab, .xls or .xlsx list into Entries. It also tests
 * ImportListAsMainList, which replaces an Application's list and, given an ImportGrid, clears and
 * fills it. Text files are built by hand from kHeadingLine and line(), then checked by outcome,
 * message numbers and the resulting rows. Refused or failed imports must leave the list, the grid
 * callbacks and the grid's last value as they were. The helpers guardFormula, unguardFormula,
 * GiveBool and checkValue are tested on their own.
 */
#include "lists/ImportList.h"

#include <gtest/gtest.h>

#include "ListTestSupport.h"
#include "lists/Exportlist.h"
#include "lists/workbook/Workbook.h"
#include "support/RecordingMessages.h"

namespace tarnwick {
namespace {

using testing::ListFolderTest;
using testing::Row;
using testing::writeFile;

// The 16 headings as the importer expects them, including the backslash and the trailing blanks on
// four headings; the table cases show that letter case may differ but blanks may not.
const std::string kHeadingLine =
    "Find What,Replace With,Search Type,Search Location body,Search Location Header,Search Location footer,"
    "Search Location Hyperlink Addresses,Search Location shape\\textboxes,Search Location builtin properties ,"
    "Search Location custom properties ,Search Location bookmark name,Search Location dropdown choices ,MatchCase,"
    "Find Whole Word Only,Inside Field Codes,Replace First Only";

// One CSV data line ending in CR LF, with no quoting, so a comma inside an argument adds a column;
// the default is the 13 flag columns all False.
std::string line(
    const std::string& find, const std::string& replace, const std::string& type,
    const std::string& flags = "False,False,False,False,False,False,False,False,False,False,False,False,False") {
    return find + "," + replace + "," + type + "," + flags + "\r\n";
}

// Splits at every comma, replaces the 1-based column and rejoins; with column 5 it swaps "Search
// Location Header" and keeps the other 15 headings.
std::string withHeading(const std::string& heading, size_t column, const std::string& replacement) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t comma; (comma = heading.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(heading.substr(start, comma - start));
    parts.push_back(heading.substr(start));
    parts[column - 1] = replacement;
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
}

class ImportListTest : public ListFolderTest {
protected:
    // Writes the content to mWork under the given name and returns that path for the import.
    std::filesystem::path csv(const std::string& content, const std::string& name = "list.csv") {
        const auto path = mWork / name;
        writeFile(path, content);
        return path;
    }

    testing::RecordingMessages mMessages;
};

// ---- Extensions ------------------------------------------------------------

class ImportExtension : public ImportListTest, public ::testing::WithParamInterface<const char*> {};

// The file content is a valid list; only the name is refused, with message 1006, no log entry, no
// call to either grid callback and the old entry kept.
TEST_P(ImportExtension, RefusedWithMessage1006AndNothingChanges) {
    const auto path = mWork / GetParam();
    writeFile(path, kHeadingLine + "\r\n" + line("a", "b", "Normal Search"));
    Application app;
    testing::addRow(app.Items(), {"old", "row", "Normal Search", "1000000000000"}, u"Item-1");
    int32_t last = 7;
    int cleared = 0;
    // The grid holds last by reference and calls the first callback when it clears and the second
    // for each entry it shows, as the tests below observe.
    ImportGrid grid{last, [&] { ++cleared; }, [](Entry&) {}};
    EXPECT_EQ(ImportListAsMainList(path, app, mMessages, &grid), ImportOutcome::BadExtension);
    EXPECT_EQ(mMessages.numbers(), std::vector<int>{1006});
    EXPECT_EQ(app.Items().Count(), 1);  // list and grid stay as they were, in agreement
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(last, 7);
    EXPECT_EQ(errorLog(), "");
}

// Names without an extension, with another last extension, with a known extension followed by more
// characters, or with xlsm.
INSTANTIATE_TEST_SUITE_P(Names, ImportExtension,
                         ::testing::Values("list", "list.txt", "list.csv.bak", "folder.csv-list", "list.xlsm"));

// Each name is written by Exportlist and read back, so every form is accepted in lower and upper
// case with the search type and alternating flags intact.
TEST_F(ImportListTest, AcceptsEachFormInAnyLetterCase) {
    Entries items;
    testing::addRow(items, {"find", "replace", "Sound Like", "1010101010101"});
    for (const char* name : {"l.xls", "l.xlsx", "l.csv", "l.tab", "L2.XLS", "L2.XLSX", "L2.CSV", "L2.Tab"}) {
        const auto path = mWork / name;
        ASSERT_EQ(Exportlist(path, items, mMessages), ExportOutcome::Written) << name;
        Entries back;
        EXPECT_EQ(ImportList(path, back, false, mMessages), ImportOutcome::Imported) << name;
        ASSERT_EQ(back.Count(), 1) << name;
        EXPECT_EQ(testing::rowOf(*back.Item(1)), (Row{"find", "replace", "Sound Like", "1010101010101"})) << name;
    }
    EXPECT_TRUE(mMessages.numbers().empty());
}

// ---- The table ------------------------------------------------------------

struct TableCase {
    const char* name;
    std::string content;
    ImportOutcome outcome;
    std::vector<int> messages;
    std::vector<Row> rows;
};

class ImportTable : public ImportListTest, public ::testing::WithParamInterface<TableCase> {};

// Every case is written to list.csv and read in run mode, without a grid.
TEST_P(ImportTable, Reads) {
    const auto& c = GetParam();
    Entries entries;
    EXPECT_EQ(ImportList(csv(c.content), entries, false, mMessages), c.outcome);
    EXPECT_EQ(mMessages.numbers(), c.messages);
    EXPECT_EQ(testing::rowsOf(entries), c.rows);
}

// Thirteen False flags. FlagWords shows that a flag cell counts only as "true" in any letter case:
// 1, Yes, T, -1 and a blank-padded " TRUE" or "TRUE " all read as not set.
const std::string F13 = "False,False,False,False,False,False,False,False,False,False,False,False,False";

// Headings must match apart from letter case; the heading row and each data row must have exactly
// 16 columns, counted after unquoting, and an empty file counts as a wrong column count. A known
// search type keeps its spelling; "Wildcards", an empty type or one with a leading blank becomes
// Normal Search. Rows of blanks and empty lines are skipped. LF endings are read like CR LF, and
// non-UTF-8 bytes come back as the UTF-8 text in the expected rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportTable,
    ::testing::Values(
        TableCase{"HeadingsOnly", kHeadingLine + "\r\n", ImportOutcome::Imported, {}, {}},
        TableCase{"Column5InAnyLetterCase",
                  withHeading(kHeadingLine, 5, "sEARCH lOCATION hEADER") + "\r\n" + line("a", "b", "Normal Search"),
                  ImportOutcome::Imported,
                  {},
                  {{"a", "b", "Normal Search", "0000000000000"}}},
        TableCase{"Column1WithTrailingBlank",
                  withHeading(kHeadingLine, 1, "Find What ") + "\r\n" + line("a", "b", ""),
                  ImportOutcome::WrongHeadings,
                  {1016},
                  {}},
        TableCase{"Column9WithoutItsTrailingBlank",
                  withHeading(kHeadingLine, 9, "Search Location builtin properties") + "\r\n" + line("a", "b", ""),
                  ImportOutcome::WrongHeadings,
                  {1016},
                  {}},
        TableCase{"Column13WithABlank",
                  withHeading(kHeadingLine, 13, "Match Case") + "\r\n",
                  ImportOutcome::WrongHeadings,
                  {1016},
                  {}},
        TableCase{"FifteenColumns",
                  kHeadingLine.substr(0, kHeadingLine.rfind(',')) + "\r\n",
                  ImportOutcome::WrongColumnCount,
                  {1017},
                  {}},
        TableCase{"StrayValueInColumn17",
                  kHeadingLine + "\r\n" + "a,b,," + F13 + ",stray\r\n",
                  ImportOutcome::WrongColumnCount,
                  {1017},
                  {}},
        TableCase{"CommaInAFindTextMakesSeventeen",
                  kHeadingLine + "\r\n" + line("a,b", "c", "Normal Search"),
                  ImportOutcome::WrongColumnCount,
                  {1017},
                  {}},
        TableCase{"EmptyFile", "", ImportOutcome::WrongColumnCount, {1017}, {}},
        TableCase{"NoHeadingRow", "\r\n" + line("a", "b", "Normal Search"), ImportOutcome::WrongHeadings, {1016}, {}},
        TableCase{"SearchTypes",
                  kHeadingLine + "\r\n" + line("1", "", "use wildcards") + line("2", "", "Wildcards") +
                      line("3", "", "") + line("4", "", "FIND ALL WORD FORM") + line("5", "", " Sound Like"),
                  ImportOutcome::Imported,
                  {},
                  {{"1", "", "use wildcards", "0000000000000"},
                   {"2", "", "Normal Search", "0000000000000"},
                   {"3", "", "Normal Search", "0000000000000"},
                   {"4", "", "FIND ALL WORD FORM", "0000000000000"},
                   {"5", "", "Normal Search", "0000000000000"}}},
        TableCase{"FlagWords",
                  kHeadingLine + "\r\n" + line("a", "", "", "true,TRUE,True,tRuE,1,Yes,T,,False, TRUE,TRUE ,-1,x"),
                  ImportOutcome::Imported,
                  {},
                  {{"a", "", "Normal Search", "1111000000000"}}},
        TableCase{"BlankRowsAreSkipped",
                  kHeadingLine + "\r\n" + "   , ,,  ,,,,,,,,,,,,\r\n" + ",,,,,,,,,,,,,,,\r\n\r\n" +
                      line("", "only a replacement", ""),
                  ImportOutcome::Imported,
                  {},
                  {{"", "only a replacement", "Normal Search", "0000000000000"}}},
        TableCase{"QuotedFieldsAreOneCell",
                  kHeadingLine + "\r\n" + "\"a,b\",\"say \"\"hi\"\"\",Normal Search," + F13 + "\r\n",
                  ImportOutcome::Imported,
                  {},
                  {{"a,b", "say \"hi\"", "Normal Search", "0000000000000"}}},
        TableCase{"LfLineEndsAndUtf8",
                  kHeadingLine + "\n" + "caf\xC3\xA9,\xE2\x98\x83,Normal Search," + F13 + "\n",
                  ImportOutcome::Imported,
                  {},
                  {{"caf\xC3\xA9", "\xE2\x98\x83", "Normal Search", "0000000000000"}}},
        TableCase{"AnsiFile",
                  kHeadingLine + "\r\n" + "caf\xE9,\x80,Normal Search," + F13 + "\r\n",
                  ImportOutcome::Imported,
                  {},
                  {{"caf\xC3\xA9", "\xE2\x82\xAC", "Normal Search", "0000000000000"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Keys and the grid ------------------------------------------------------

TEST_F(ImportListTest, GridModeNumbersRowsWithoutGapsAndFillsTheGrid) {
    // Three entries around a blank row, used by both this test and the run-mode test below.
    const auto path = csv(kHeadingLine + "\r\n" + line("one", "", "") + ",,,,,,,,,,,,,,,\r\n" + line("two", "", "") +
                          line("three", "", ""));
    Application app;
    testing::addRow(app.Items(), {"old", "", "", ""}, u"Item-1");
    int32_t last = 42;
    int cleared = 0;
    std::vector<std::string> shown;
    ImportGrid grid{last, [&] { ++cleared; }, [&](Entry& e) { shown.push_back(text::toUtf8(e.FindWhat)); }};
    // In grid mode the old Item-1 is replaced, keys are renumbered Item-1 to Item-3 across the
    // skipped blank row, the grid is cleared once and shown each entry in order.
    EXPECT_EQ(ImportListAsMainList(path, app, mMessages, &grid), ImportOutcome::Imported);
    EXPECT_EQ(testing::keysOf(app.Items()), (std::vector<std::string>{"Item-1", "Item-2", "Item-3"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(cleared, 1);
    // With three entries, last becomes 3 + 1 = 4.
    EXPECT_EQ(last, 4);  // n + 1
}

TEST_F(ImportListTest, RunModeKeysAreSheetRows) {
    const auto path = csv(kHeadingLine + "\r\n" + line("one", "", "") + ",,,,,,,,,,,,,,,\r\n" + line("two", "", "") +
                          line("three", "", ""));
    Entries entries;
    EXPECT_EQ(ImportList(path, entries, false, mMessages), ImportOutcome::Imported);
    // In run mode a key is the sheet row: heading on row 1, "one" on row 2, the blank row 3
    // skipped, "two" on 4 and "three" on 5.
    EXPECT_EQ(testing::keysOf(entries), (std::vector<std::string>{"Item-2", "Item-4", "Item-5"}));
}

struct RefusedCase {
    const char* name;
    std::string content;
    ImportOutcome outcome;
    std::vector<int> messages;
};

class RefusedImport : public ImportListTest, public ::testing::WithParamInterface<RefusedCase> {};

// Wrong headings, too many columns and an empty file are all refused before the list or the grid
// is touched.
TEST_P(RefusedImport, LeavesTheListAndTheGridAsTheyWere) {
    const auto& c = GetParam();
    Application app;
    testing::addRow(app.Items(), {"old", "", "", ""}, u"Item-1");
    int32_t last = 9;
    int cleared = 0;
    int shown = 0;
    ImportGrid grid{last, [&] { ++cleared; }, [&](Entry&) { ++shown; }};
    EXPECT_EQ(ImportListAsMainList(csv(c.content), app, mMessages, &grid), c.outcome);
    EXPECT_EQ(mMessages.numbers(), c.messages);
    EXPECT_EQ(testing::rowsOf(app.Items()), (std::vector<Row>{{"old", "", "", "0000000000000"}}));
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(last, 9);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedImport,
                         ::testing::Values(RefusedCase{"WrongHeading",
                                                       withHeading(kHeadingLine, 2, "Replace") + "\r\n" +
                                                           line("a", "b", ""),
                                                       ImportOutcome::WrongHeadings,
                                                       {1016}},
                                           RefusedCase{"SeventeenColumns",
                                                       kHeadingLine + "\r\n" + line("a,b", "c", ""),
                                                       ImportOutcome::WrongColumnCount,
                                                       {1017}},
                                           RefusedCase{"Empty", "", ImportOutcome::WrongColumnCount, {1017}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImportListTest, UnreadableFileIsLoggedWithoutMessageAndKeepsTheList) {
    Application app;
    testing::addRow(app.Items(), {"old", "", "", ""}, u"Item-1");
    std::string why;
    // A null grid is allowed, and the last argument receives the reason as text.
    EXPECT_EQ(ImportListAsMainList(mWork / "missing.csv", app, mMessages, nullptr, &why), ImportOutcome::Failed);
    EXPECT_EQ(why, "File not found");
    // An unreadable file shows no message; it is reported only through the log and the reason
    // text.
    EXPECT_TRUE(mMessages.numbers().empty());
    EXPECT_EQ(app.Items().Count(), 1);
    EXPECT_NE(errorLog().find("Error 53 (File not found) in procedure ImportList at Line No. 20 of Form frmMain- "),
              std::string::npos)
        << errorLog();
}

TEST_F(ImportListTest, DamagedWorkbookIsLogged) {
    // Three thousand plain bytes as .xls and a short non-package file with a package's first bytes
    // as .xlsx.
    writeFile(mWork / "bad.xls", std::string(3000, 'x'));
    writeFile(mWork / "bad.xlsx", "PK\x03\x04 not really");
    for (const char* name : {"bad.xls", "bad.xlsx"}) {
        Entries entries;
        EXPECT_EQ(ImportList(mWork / name, entries, false, mMessages), ImportOutcome::Failed) << name;
    }
    // Both damaged workbooks are logged with error 1004 and show no message.
    EXPECT_NE(errorLog().find("Error 1004 ("), std::string::npos);
    EXPECT_TRUE(mMessages.numbers().empty());
}

// Workbook cells: logicals and texts are flags; a number 1 is not.
TEST_F(ImportListTest, WorkbookFlagsFollowTheTextOfTheCell) {
    workbook::Sheet sheet;
    // Headings come from listHeading for the Xls form, so they match what the importer checks.
    for (uint32_t c = 1; c <= kListColumns; ++c) sheet.setText(1, c, std::u16string(listHeading(c, ListForm::Xls)));
    sheet.setText(2, 1, u"a");
    // Column 4 is the first flag; a logical TRUE and the text "true" set flags, while the number 1
    // in column 6 and a logical FALSE do not, giving "1100000000001" with the last column 16 set.
    sheet.setLogical(2, 4, true);
    sheet.setText(2, 5, u"true");
    sheet.setNumber(2, 6, 1);
    sheet.setLogical(2, 7, false);
    sheet.setLogical(2, 16, true);
    for (const auto& [name, format] :
         {std::pair{"w.xls", workbook::Format::Xls}, std::pair{"w.xlsx", workbook::Format::Xlsx}}) {
        // saveSheet, like openFirstSheet, gives a false value when it succeeds.
        ASSERT_FALSE(workbook::saveSheet(mWork / name, format, sheet));
        Entries entries;
        EXPECT_EQ(ImportList(mWork / name, entries, false, mMessages), ImportOutcome::Imported);
        ASSERT_EQ(entries.Count(), 1);
        EXPECT_EQ(testing::flagsOf(*entries.Item(1)), "1100000000001") << name;
    }
}

struct GuardCase {
    std::u16string text;
    std::u16string written;
};

class FormulaGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(FormulaGuard, AddsOneApostropheAndTakesItBack) {
    // Guarding and then unguarding must give back the original text for every case.
    EXPECT_EQ(guardFormula(GetParam().text), GetParam().written);
    EXPECT_EQ(unguardFormula(GetParam().written), GetParam().text);
}

// An apostrophe is added only when the text starts with =, +, -, @, a tab or CR, possibly after
// leading apostrophes; a lone apostrophe, apostrophes before plain text, a leading blank and the
// empty text stay unchanged.
INSTANTIATE_TEST_SUITE_P(Texts, FormulaGuard,
                         ::testing::Values(GuardCase{u"=1+2", u"'=1+2"}, GuardCase{u"+31", u"'+31"},
                                           GuardCase{u"-x", u"'-x"}, GuardCase{u"@A1", u"'@A1"},
                                           GuardCase{u"\t=x", u"'\t=x"}, GuardCase{u"\r=x", u"'\r=x"},
                                           GuardCase{u"'=x", u"''=x"}, GuardCase{u"''@", u"'''@"},
                                           GuardCase{u"'", u"'"}, GuardCase{u"''", u"''"}, GuardCase{u"it's", u"it's"},
                                           GuardCase{u"'quoted'", u"'quoted'"}, GuardCase{u"a=b", u"a=b"},
                                           GuardCase{u" =x", u" =x"}, GuardCase{u"", u""}));

// A text file written by hand or by a spreadsheet: a cell with an apostrophe
// before a formula character loses that one apostrophe, other cells stay.
TEST_F(ImportListTest, TextFormsTakeTheFormulaGuardOff) {
    Entries entries;
    // "''-x" loses one apostrophe, keeping "'-x"; "'Sound Like" keeps its apostrophe, is then an
    // unknown type and becomes Normal Search; a lone "'" stays.
    EXPECT_EQ(ImportList(csv(kHeadingLine + "\r\n" + line("'=1+2", "''-x", "'Sound Like") + line("'", "it's", "")),
                         entries, false, mMessages),
              ImportOutcome::Imported);
    EXPECT_EQ(testing::rowsOf(entries), (std::vector<Row>{{"=1+2", "'-x", "Normal Search", "0000000000000"},
                                                          {"'", "it's", "Normal Search", "0000000000000"}}));
}

// Unlike flag cells read from a file, GiveBool accepts only the exact upper-case word, with no
// blanks around it.
TEST(GiveBool, TakesOnlyTheUpperCasedWord) {
    EXPECT_TRUE(GiveBool(u"TRUE"));
    EXPECT_FALSE(GiveBool(u"True"));
    EXPECT_FALSE(GiveBool(u"true"));
    EXPECT_FALSE(GiveBool(u"1"));
    EXPECT_FALSE(GiveBool(u""));
    EXPECT_FALSE(GiveBool(u"TRUE "));
}

TEST(CheckValue, BlankRowReleasesTheEntry) {
    workbook::Sheet sheet;
    for (uint32_t c = 1; c <= kListColumns; ++c) sheet.setText(1, c, u"h");
    sheet.setText(2, 3, u"   ");
    sheet.setText(3, 16, u"TRUE");
    auto entry = std::make_unique<Entry>();
    // A row whose only value is blanks gives true and empties the unique_ptr, releasing the entry.
    EXPECT_TRUE(checkValue(sheet, entry, 2));
    EXPECT_EQ(entry, nullptr);
    entry = std::make_unique<Entry>();
    // A row with a value gives false and keeps the entry: the last column sets ReplaceFirstOnly,
    // and the empty search type defaults to Normal Search.
    EXPECT_FALSE(checkValue(sheet, entry, 3));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->ReplaceFirstOnly);
    EXPECT_EQ(entry->SearchType, u"Normal Search");
}

}  // namespace
}  // namespace tarnwick
