/*
 * Exercises the workbook layer end to end. saveSheet and openFirstSheet round-trip a Sheet through
 * all four formats, including replacing a file in place, writing through a symbolic link and
 * reporting missing paths. The BIFF8 writer is checked for shared strings, long strings, limits
 * and deterministic output. The .xlsx reader is fed packages built in memory with libzip to check
 * sheet choice, cell types, shared strings, damaged parts and its text bound. Garbage, folders and
 * encrypted files must give errors, and an optional shared corpus of real files, skipped when
 * absent, is opened file by file.
 */
#include "lists/workbook/Workbook.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <random>

#include "lists/ListTestSupport.h"
#include "lists/workbook/XlsWriter.h"
#include "lists/workbook/XlsxReader.h"

namespace tarnwick::workbook {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Cell texts are compared as UTF-8, which gtest prints readably when they differ.
std::string utf8(const std::u16string& s) {
    return text::toUtf8(s);
}

struct FormatCase {
    const char* name;
    Format format;
    const char* extension;
    bool keepsCellTypes;  // workbook forms keep logicals and numbers; text forms give text
};

class WorkbookRoundTrip : public ::testing::TestWithParam<FormatCase> {
protected:
    TempFolder mFolder;
};

// The sheet mixes non-ASCII text, outer blanks, logicals beside a number 1 and a cell at row 4,
// column 16. The used range must therefore come back as 4 by 16 from A1, with row 3 still empty.
TEST_P(WorkbookRoundTrip, GivesBackEveryCell) {
    const auto& c = GetParam();
    Sheet s;
    s.setText(1, 1, u"Find What");
    s.setText(1, 2, u"Ünïcödé ☃ 𝄞 Ω");
    s.setText(1, 3, u"  padded  ");
    s.setLogical(2, 1, true);
    s.setLogical(2, 2, false);
    s.setNumber(2, 3, 1);  // a number 1 stays apart from the logical TRUE
    s.setNumber(2, 4, 2.5);
    s.setText(4, 16, u"far corner");
    const auto file = mFolder / (std::string("t.") + c.extension);
    // saveSheet and openFirstSheet return an optional error that is empty on success.
    ASSERT_FALSE(saveSheet(file, c.format, s));

    Sheet back;
    const auto err = openFirstSheet(file, c.format, back);
    // The streamed description is only evaluated when the assert fails, that is when err holds a
    // value.
    ASSERT_FALSE(err) << err->description;
    EXPECT_EQ(back.usedRows(), 4u);
    EXPECT_EQ(back.usedColumns(), 16u);
    for (const auto& [row, cells] : s.rows())
        for (const auto& [column, value] : cells)
            EXPECT_EQ(utf8(back.cellText(row, column)), utf8(s.cellText(row, column))) << row << "," << column;
    // Only the workbook forms are asked for types. Csv and Tab give text, which still matches by
    // cellText because True, False, 1 and 2.5 print the same either way.
    if (c.keepsCellTypes) {
        ASSERT_NE(back.cell(2, 1), nullptr);
        EXPECT_EQ(back.cell(2, 1)->type, CellType::Logical);
        EXPECT_EQ(back.cell(2, 3)->type, CellType::Number);
    }
    // Row 3 was never set, so no format may invent a cell there.
    EXPECT_EQ(back.cell(3, 1), nullptr);
}

TEST_P(WorkbookRoundTrip, ReplacesAnExistingFileWholeAndKeepsItsMode) {
    const auto& c = GetParam();
    const auto file = mFolder / (std::string("t.") + c.extension);
    // The old content is longer than the new file, so any bytes of it left behind would break the
    // read. Owner read/write alone is set, so the test can see the mode carried over.
    writeFile(file, std::string(100000, 'x'));  // longer than the new content
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    Sheet s;
    s.setText(1, 1, u"new");
    ASSERT_FALSE(saveSheet(file, c.format, s));
    Sheet back;
    ASSERT_FALSE(openFirstSheet(file, c.format, back));
    EXPECT_EQ(back.cellText(1, 1), u"new");
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // No temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder.path()), {}), 1);
}

// lists/t.ext is the real file and t.ext a relative link to it. After the save the link must still
// be a link, the new text must be in the linked file, and the lists folder must hold just that one
// file.
TEST_P(WorkbookRoundTrip, ThroughALinkReplacesTheLinkedFileAndKeepsTheLink) {
    const auto& c = GetParam();
    const std::string name = std::string("t.") + c.extension;
    std::filesystem::create_directory(mFolder / "lists");
    writeFile(mFolder / "lists" / name, "old");
    std::filesystem::create_symlink(std::filesystem::path("lists") / name, mFolder / name);
    Sheet s;
    s.setText(1, 1, u"through the link");
    ASSERT_FALSE(saveSheet(mFolder / name, c.format, s));
    EXPECT_TRUE(std::filesystem::is_symlink(mFolder / name));
    Sheet back;
    ASSERT_FALSE(openFirstSheet(mFolder / "lists" / name, c.format, back));
    EXPECT_EQ(back.cellText(1, 1), u"through the link");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mFolder / "lists"), {}), 1);
}

// A folder that does not exist is reported with the same kErrFileNotFound number that reading a
// missing file gives.
TEST_P(WorkbookRoundTrip, WriteIntoAMissingFolderFailsCleanly) {
    const auto& c = GetParam();
    Sheet s;
    s.setText(1, 1, u"x");
    const auto err = saveSheet(mFolder / "missing" / (std::string("t.") + c.extension), c.format, s);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, kErrFileNotFound);
}

TEST_P(WorkbookRoundTrip, MissingFileIsFileNotFound) {
    const auto& c = GetParam();
    Sheet back;
    const auto err = openFirstSheet(mFolder / (std::string("none.") + c.extension), c.format, back);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, kErrFileNotFound);
}

// Xls and Xlsx keep cell types; Csv and Tab hand every cell back as text.
INSTANTIATE_TEST_SUITE_P(Formats, WorkbookRoundTrip,
                         ::testing::Values(FormatCase{"Xls", Format::Xls, "xls", true},
                                           FormatCase{"Xlsx", Format::Xlsx, "xlsx", true},
                                           FormatCase{"Csv", Format::Csv, "csv", false},
                                           FormatCase{"Tab", Format::Tab, "tab", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Many strings of many lengths, so that string headers and characters fall
// on every side of the shared-string table's record boundaries.
TEST(XlsWriter, SharedStringsAcrossContinueRecordsReadBack) {
    TempFolder folder;
    std::mt19937 rng(42);
    Sheet s;
    std::vector<std::u16string> expected;
    for (uint32_t i = 0; i < 3000; ++i) {
        // Every 50th string, starting with the first, may reach 8000 characters and the rest reach
        // 300, each at least 1 plus the two-unit "#digit" suffix. About a third use characters
        // from 0x0400 up instead of lowercase ASCII letters.
        const size_t length = 1 + rng() % (i % 50 == 0 ? 8000 : 300);
        const bool wide = rng() % 3 == 0;
        std::u16string t;
        for (size_t k = 0; k < length; ++k)
            t.push_back(wide ? static_cast<char16_t>(0x0400 + (k + i) % 200)
                             : static_cast<char16_t>('a' + (k + i) % 26));
        t += u"#" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10));
        expected.push_back(t);
        // Row i+1 holds string i, and the strings rotate over columns 1 to 3.
        s.setText(i + 1, 1 + i % 3, t);
    }
    const auto file = folder / "many.xls";
    ASSERT_FALSE(saveSheet(file, Format::Xls, s));
    Sheet back;
    const auto err = openFirstSheet(file, Format::Xls, back);
    ASSERT_FALSE(err) << err->description;
    for (uint32_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(back.cellText(i + 1, 1 + i % 3), expected[i]) << "string " << i;
}

// Texts up to the cell limit: FreeXL cannot read every such workbook, but
// what is read is exact, and what cannot be read is an error, not a crash.
TEST(XlsWriter, VeryLongTextsReadBackExactlyOrFailCleanly) {
    TempFolder folder;
    for (const bool wide : {false, true}) {
        Sheet s;
        // Rows 3, 6, 9 and 12 hold kXlsMaxTextLength characters and the others 5+i characters. The
        // loop runs once with ASCII letters and once with Ж.
        for (uint32_t i = 1; i <= 12; ++i)
            s.setText(
                i, 1,
                std::u16string(i % 3 == 0 ? kXlsMaxTextLength : 5 + i, wide ? u'Ж' : static_cast<char16_t>(u'a' + i)));
        const auto file = folder / "long.xls";
        ASSERT_FALSE(saveSheet(file, Format::Xls, s));
        Sheet back;
        // A failed read is accepted and skips this pass's comparison; only a successful read must
        // match exactly.
        if (openFirstSheet(file, Format::Xls, back)) continue;
        for (uint32_t i = 1; i <= 12; ++i) EXPECT_EQ(back.cellText(i, 1), s.cellText(i, 1)) << i;
    }
}

TEST(XlsWriter, DuplicateTextsShareOneString) {
    Sheet s;
    for (uint32_t r = 1; r <= 100; ++r) s.setText(r, 1, u"same");
    // encodeBiff8 returns an error that is empty when the sheet fits, and fills the byte vector.
    std::vector<uint8_t> once, many;
    Sheet one;
    one.setText(1, 1, u"same");
    ASSERT_FALSE(encodeBiff8(one, once));
    ASSERT_FALSE(encodeBiff8(s, many));
    // 99 more LABELSST records (14 bytes each), not 99 more strings.
    EXPECT_EQ(many.size() - once.size(), 99u * 14u);
}

// Each limit is tried one past its bound and refused, while the cell at exactly the last row and
// column with the longest allowed text is accepted, so all three bounds are inclusive. The out
// vector is reused, and only the returned error is checked.
TEST(XlsWriter, RefusesWhatTheFormatCannotHold) {
    std::vector<uint8_t> out;
    Sheet rows;
    rows.setText(kXlsMaxRows + 1, 1, u"x");
    EXPECT_TRUE(encodeBiff8(rows, out));
    Sheet columns;
    columns.setText(1, kXlsMaxColumns + 1, u"x");
    EXPECT_TRUE(encodeBiff8(columns, out));
    Sheet longText;
    longText.setText(1, 1, std::u16string(kXlsMaxTextLength + 1, u'x'));
    EXPECT_TRUE(encodeBiff8(longText, out));
    Sheet fits;
    fits.setText(kXlsMaxRows, kXlsMaxColumns, std::u16string(kXlsMaxTextLength, u'x'));
    EXPECT_FALSE(encodeBiff8(fits, out));
}

// Two encodings of one sheet must be equal byte for byte, and must start with the fixed eight-byte
// header below.
TEST(XlsWriter, OutputIsDeterministic) {
    Sheet s;
    s.setText(1, 1, u"a");
    s.setLogical(1, 2, true);
    std::vector<uint8_t> a, b;
    ASSERT_FALSE(encodeXls(s, a));
    ASSERT_FALSE(encodeXls(s, b));
    EXPECT_EQ(a, b);
    ASSERT_GE(a.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 8),
              (std::vector<uint8_t>{0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}));
}

// Texts shaped like _xHHHH_ escapes must come back literally, which needs them protected from the
// reader's escape decoding. Line breaks, tabs, a control character, outer blanks and XML special
// characters must also survive.
TEST(XlsxWriter, TextsThatLookLikeEscapesAndControlCharactersReadBack) {
    TempFolder folder;
    Sheet s;
    const std::u16string texts[] = {u"_x0041_",  u"a_x005F_b", u"line\nbreak", u"tab\there",
                                    u"cr\rhere", u"bell\x07",  u"  spaces  ",  u"<&>\"'"};
    uint32_t r = 0;
    for (const auto& t : texts) s.setText(++r, 1, t);
    const auto file = folder / "escapes.xlsx";
    ASSERT_FALSE(saveSheet(file, Format::Xlsx, s));
    Sheet back;
    ASSERT_FALSE(openFirstSheet(file, Format::Xlsx, back));
    r = 0;
    for (const auto& t : texts) EXPECT_EQ(utf8(back.cellText(++r, 1)), utf8(t));
}

// Only _x, four hex digits and _ are replaced. _x005F_ yields an underscore that is not scanned
// again, so the x0041_ after it stays text. A non-hex digit or a cut sequence is left as it is.
TEST(DecodeXstring, DecodesOnlyWellFormedEscapes) {
    EXPECT_EQ(decodeXstring(u"_x000D_"), u"\r");
    EXPECT_EQ(decodeXstring(u"a_x0041_b"), u"aAb");
    EXPECT_EQ(decodeXstring(u"_x005F_x0041_"), u"_x0041_");  // an escaped literal
    EXPECT_EQ(decodeXstring(u"_x00G1_"), u"_x00G1_");
    EXPECT_EQ(decodeXstring(u"_x004"), u"_x004");
}

// A small .xlsx package assembled in the test.
std::vector<uint8_t> package(const std::vector<std::pair<std::string, std::string>>& parts) {
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a growing in-memory source. zip_source_keep adds a reference, so
    // the source outlives zip_close, which writes the archive into it and drops the archive's own
    // reference.
    zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(src);
    zip_t* z = zip_open_from_source(src, ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : parts) {
        // The part strings belong to the caller's vector, which stays alive until zip_close reads
        // them.
        zip_source_t* s = zip_source_buffer(z, content.data(), content.size(), 0);
        zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    // After the close the source holds the finished archive. It is reopened, its size is found by
    // seeking to the end, and it is read whole from the start.
    zip_source_open(src);
    zip_source_seek(src, 0, SEEK_END);
    const auto size = zip_source_tell(src);
    zip_source_seek(src, 0, SEEK_SET);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    zip_source_read(src, bytes.data(), bytes.size());
    zip_source_close(src);
    zip_source_free(src);
    return bytes;
}

// The root relationship points the package at xl/workbook.xml.
const std::string kRootRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// sheet1 has a relative target and sheet2 an absolute one. Shared strings and a chartsheet under
// rId4 are declared too, so workbookXml's sheet elements choose among them by r:id.
std::string workbookRels(const std::string& extra = {}) {
    return R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
           R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
           R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
           R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
           R"(<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartsheet" Target="chartsheets/sheet1.xml"/>)" +
           extra + "</Relationships>";
}

std::string workbookXml(const std::string& sheets) {
    return R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
           sheets + "</sheets></workbook>";
}

std::string sheetXml(const std::string& data) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + data +
           "</sheetData></worksheet>";
}

// Four strings: plain text, and rich runs whose phonetic rPh text must be left out, giving "rich
// text ". Then three spaces kept by xml:space, and an _x000D_ escape that decodes to CR.
const std::string kSharedStrings =
    R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>plain</t></si>)"
    R"(<si><r><t>rich </t></r><r><rPr><b/></rPr><t xml:space="preserve">text </t></r><rPh><t>PHONETIC</t></rPh></si>)"
    R"(<si><t xml:space="preserve">   </t></si>)"
    R"(<si><t>cr_x000D_lf</t></si></sst>)";

struct XlsxCase {
    const char* name;
    std::string sheets;  // <sheet> elements of the workbook
    std::string sheet1;
    std::string sheet2;
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> cells;  // expected texts
    uint32_t rows;
    uint32_t columns;
};

class XlsxReader : public ::testing::TestWithParam<XlsxCase> {};

// Every case builds the same package; only workbook.xml's sheet list and the two sheet parts
// change. sheet2 is always present, even when a case leaves it empty.
TEST_P(XlsxReader, ReadsTheFirstWorksheet) {
    const auto& c = GetParam();
    const auto bytes = package({{"_rels/.rels", kRootRels},
                                {"xl/workbook.xml", workbookXml(c.sheets)},
                                {"xl/_rels/workbook.xml.rels", workbookRels()},
                                {"xl/sharedStrings.xml", kSharedStrings},
                                {"xl/worksheets/sheet1.xml", sheetXml(c.sheet1)},
                                {"xl/worksheets/sheet2.xml", sheetXml(c.sheet2)}});
    Sheet sheet;
    const auto err = readXlsxBytes(bytes, sheet);
    ASSERT_FALSE(err) << err->description;
    EXPECT_EQ(sheet.usedRows(), c.rows);
    EXPECT_EQ(sheet.usedColumns(), c.columns);
    for (const auto& [row, column, expected] : c.cells)
        EXPECT_EQ(utf8(sheet.cellText(row, column)), expected) << row << "," << column;
}

// Through workbookRels, rId1 is sheet1 and rId2 is sheet2. The reader takes the first worksheet in
// workbook.xml order, so reversing the elements reads "two", and a leading chartsheet under rId4
// is passed over.
const std::string kTwoSheets = R"(<sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="2" r:id="rId2"/>)";

// In ValueTypes, t="b" gives True or False, and numbers print in shortest form. A str cell shows
// its formula's cached value and an error cell its error text. A styled cell with no value and a
// formula with no cached value stay empty, so the used width ends at G, column 7. In
// CellsWithoutReferences a cell with no r takes the next column and a row with no r the next row,
// so C5's neighbour is D5.
INSTANTIATE_TEST_SUITE_P(
    Packages, XlsxReader,
    ::testing::Values(
        XlsxCase{
            "SharedStringsRichTextAndBlanks",
            kTwoSheets,
            R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)",
            "",
            {{1, 1, "plain"}, {1, 2, "rich text "}, {1, 3, "   "}, {1, 4, "cr\rlf"}},
            1,
            4},
        XlsxCase{"ValueTypes",
                 kTwoSheets,
                 R"(<row r="2"><c r="A2" t="b"><v>1</v></c><c r="B2" t="b"><v>0</v></c><c r="C2"><v>3</v></c>)"
                 R"(<c r="D2" t="n"><v>0.25</v></c><c r="E2" t="inlineStr"><is><t>inline</t></is></c>)"
                 R"(<c r="F2" t="str"><f>A1</f><v>formula text</v></c><c r="G2" t="e"><v>#N/A</v></c>)"
                 R"(<c r="H2" s="1"/><c r="I2"><f>1+1</f></c></row>)",
                 "",
                 {{2, 1, "True"},
                  {2, 2, "False"},
                  {2, 3, "3"},
                  {2, 4, "0.25"},
                  {2, 5, "inline"},
                  {2, 6, "formula text"},
                  {2, 7, "#N/A"},
                  {2, 8, ""}},
                 2,
                 7},
        XlsxCase{
            "CellsWithoutReferences",
            kTwoSheets,
            R"(<row><c t="inlineStr"><is><t>a</t></is></c><c t="inlineStr"><is><t>b</t></is></c></row>)"
            R"(<row><c t="inlineStr"><is><t>c</t></is></c></row><row r="5"><c r="C5"><v>1</v></c><c><v>2</v></c></row>)",
            "",
            {{1, 1, "a"}, {1, 2, "b"}, {2, 1, "c"}, {5, 3, "1"}, {5, 4, "2"}},
            5,
            4},
        XlsxCase{"FirstWorksheetInTabOrderNotFileOrder",
                 R"(<sheet name="B" sheetId="2" r:id="rId2"/><sheet name="A" sheetId="1" r:id="rId1"/>)",
                 R"(<row r="1"><c r="A1" t="inlineStr"><is><t>one</t></is></c></row>)",
                 R"(<row r="1"><c r="A1" t="inlineStr"><is><t>two</t></is></c></row>)",
                 {{1, 1, "two"}},
                 1,
                 1},
        XlsxCase{"ChartSheetIsSkipped",
                 R"(<sheet name="Chart" sheetId="3" r:id="rId4"/><sheet name="A" sheetId="1" r:id="rId1"/>)",
                 R"(<row r="1"><c r="B1" t="inlineStr"><is><t>data</t></is></c></row>)",
                 "",
                 {{1, 2, "data"}},
                 1,
                 2},
        XlsxCase{"EmptySheet", kTwoSheets, "", "", {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadXlsxCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> parts;
};

class XlsxReaderRefuses : public ::testing::TestWithParam<BadXlsxCase> {};

// Each damaged package must give kErrWorkbook with a description, not a partial sheet. The cases
// leave out the workbook, break its XML, list no sheets, name an absent sheet part, use
// shared-string index 99 of four, use column XFE one past XFD, or use row 0.
TEST_P(XlsxReaderRefuses, DamagedPackages) {
    Sheet sheet;
    const auto err = readXlsxBytes(package(GetParam().parts), sheet);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, kErrWorkbook);
    EXPECT_FALSE(err->description.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Packages, XlsxReaderRefuses,
    ::testing::Values(
        BadXlsxCase{"NoWorkbook", {{"_rels/.rels", kRootRels}}},
        BadXlsxCase{"WorkbookNotXml", {{"_rels/.rels", kRootRels}, {"xl/workbook.xml", "<workbook"}}},
        BadXlsxCase{"NoWorksheet",
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbookXml("")},
                     {"xl/_rels/workbook.xml.rels", workbookRels()}}},
        BadXlsxCase{"SheetPartMissing",
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbookXml(kTwoSheets)},
                     {"xl/_rels/workbook.xml.rels", workbookRels()}}},
        BadXlsxCase{"SharedStringIndexOutOfRange",
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbookXml(kTwoSheets)},
                     {"xl/_rels/workbook.xml.rels", workbookRels()},
                     {"xl/sharedStrings.xml", kSharedStrings},
                     {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="1"><c r="A1" t="s"><v>99</v></c></row>)")}}},
        BadXlsxCase{"CellReferenceBeyondTheSheet",
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbookXml(kTwoSheets)},
                     {"xl/_rels/workbook.xml.rels", workbookRels()},
                     {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")}}},
        BadXlsxCase{"RowNumberZero",
                    {{"_rels/.rels", kRootRels},
                     {"xl/workbook.xml", workbookXml(kTwoSheets)},
                     {"xl/_rels/workbook.xml.rels", workbookRels()},
                     {"xl/worksheets/sheet1.xml", sheetXml(R"(<row r="0"><c><v>1</v></c></row>)")}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A small workbook whose one long shared string is used by many cells would
// need its length once per cell: it is refused at the bound instead.
TEST(XlsxReaderBounds, OneLongSharedStringInManyCellsIsRefused) {
    std::string cells;
    // Each of the 80 cells in column A shows string 0. The 50,000,000-character string would thus
    // count 4,000,000,000 text units, while the compressed package stays small.
    for (int row = 1; row <= 80; ++row) cells += "<row r=\"" + std::to_string(row) + "\"><c t=\"s\"><v>0</v></c></row>";
    const auto bytes = package(
        {{"_rels/.rels", kRootRels},
         {"xl/workbook.xml", workbookXml(R"(<sheet name="A" sheetId="1" r:id="rId1"/>)")},
         {"xl/_rels/workbook.xml.rels", workbookRels()},
         {"xl/sharedStrings.xml", R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>)" +
                                      std::string(50'000'000, 'a') + "</t></si></sst>"},
         {"xl/worksheets/sheet1.xml", sheetXml(cells)}});
    // The repeated letters compress well, so the refusal has to come from the counted text and not
    // from the file's size.
    ASSERT_LT(bytes.size(), 200'000u);
    Sheet sheet;
    const auto err = readXlsxBytes(bytes, sheet);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->description, kTooMuchListText);
}

// Cells showing one shared string hold it once; the bound still counts it per cell.
TEST(XlsxReaderBounds, CellsShareTheSharedStrings) {
    const auto bytes = package(
        {{"_rels/.rels", kRootRels},
         {"xl/workbook.xml", workbookXml(R"(<sheet name="A" sheetId="1" r:id="rId1"/>)")},
         {"xl/_rels/workbook.xml.rels", workbookRels()},
         {"xl/sharedStrings.xml",
          R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>apple</t></si></sst>)"},
         {"xl/worksheets/sheet1.xml",
          sheetXml(
              R"(<row r="1"><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row><row r="2"><c t="s"><v>0</v></c></row>)")}});
    Sheet sheet;
    ASSERT_FALSE(readXlsxBytes(bytes, sheet));
    ASSERT_NE(sheet.cell(1, 1), nullptr);
    ASSERT_NE(sheet.cell(2, 1), nullptr);
    EXPECT_EQ(sheet.cell(2, 1)->text, u"apple");
    EXPECT_TRUE(sheet.cell(1, 2)->text.sharesWith(sheet.cell(1, 1)->text));
    EXPECT_TRUE(sheet.cell(2, 1)->text.sharesWith(sheet.cell(1, 1)->text));
    EXPECT_TRUE(sheet.sharedCellText(2, 1).sharesWith(sheet.cell(1, 1)->text));
    // "apple" is 5 units and three cells show it, so the count is 15 although one copy is held.
    EXPECT_EQ(sheet.textUnits(), 15u);
}

// Replacing a text counts only the new one, removing a cell takes its units away, and a logical
// adds nothing: "x" plus "de" gives 3, and dropping "de" leaves 1.
TEST(SheetText, CountsTheTextItHolds) {
    Sheet sheet;
    sheet.setText(1, 1, u"abc");
    sheet.setText(1, 2, u"de");
    sheet.setText(1, 1, u"x");  // replaced
    sheet.setLogical(2, 1, true);
    EXPECT_EQ(sheet.textUnits(), 3u);
    sheet.set(1, 2, CellValue{});  // removed
    EXPECT_EQ(sheet.textUnits(), 1u);
}

// 5000 bytes from a fixed seed must be refused as kErrWorkbook by both binary readers. An empty
// .xls must fail too, with any error number.
TEST(WorkbookReaders, GarbageIsAnErrorInEveryForm) {
    TempFolder folder;
    std::string garbage(5000, '\0');
    std::mt19937 rng(7);
    for (auto& ch : garbage) ch = static_cast<char>(rng());
    for (const char* ext : {"xls", "xlsx"}) {
        const auto file = folder / (std::string("g.") + ext);
        writeFile(file, garbage);
        Sheet sheet;
        const auto err = openFirstSheet(file, ext == std::string("xls") ? Format::Xls : Format::Xlsx, sheet);
        ASSERT_TRUE(err) << ext;
        EXPECT_EQ(err->number, kErrWorkbook) << ext;
    }
    // An empty file is no workbook either.
    writeFile(folder / "e.xls", "");
    Sheet sheet;
    EXPECT_TRUE(openFirstSheet(folder / "e.xls", Format::Xls, sheet));
}

// A directory named like a list file reports kErrPathAccess.
TEST(WorkbookReaders, AFolderIsNotAListFile) {
    TempFolder folder;
    std::filesystem::create_directory(folder / "d.csv");
    Sheet sheet;
    const auto err = openFirstSheet(folder / "d.csv", Format::Csv, sheet);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, kErrPathAccess);
}

// ---- The shared corpus of real list files -------------------------------

std::filesystem::path corpusSheets() {
    // The corpus lives under the shared folder and may be absent, in which case the tests using it
    // skip.
    return std::filesystem::path(testing::sharedDir()) / "corpus" / "sheets";
}

// .tsv files read as Tab; any other extension gives no format, and the caller skips that file.
std::optional<Format> formatOfCorpusFile(const std::filesystem::path& p) {
    const auto ext = p.extension().string();
    if (ext == ".xls") return Format::Xls;
    if (ext == ".xlsx") return Format::Xlsx;
    if (ext == ".csv") return Format::Csv;
    if (ext == ".tsv") return Format::Tab;
    return std::nullopt;
}

// Every corpus file of a known format must either open or fail with a described error. The two
// counts guard against a corpus that is nearly empty or mostly unreadable.
TEST(WorkbookCorpus, EveryFileOpensOrFailsWithAnError) {
    if (!std::filesystem::is_directory(corpusSheets())) GTEST_SKIP() << "shared corpus not present";
    int opened = 0, refused = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpusSheets())) {
        if (!entry.is_regular_file()) continue;
        const auto format = formatOfCorpusFile(entry.path());
        if (!format) continue;
        Sheet sheet;
        if (auto err = openFirstSheet(entry.path(), *format, sheet)) {
            EXPECT_FALSE(err->description.empty()) << entry.path();
            ++refused;
        } else {
            ++opened;
        }
    }
    EXPECT_GT(opened, 30);
    EXPECT_GE(refused, 3);  // the damaged and the encrypted ones
}

struct CorpusCase {
    const char* file;
    Format format;
    std::vector<std::tuple<uint32_t, uint32_t, std::string>> cells;
};

class WorkbookCorpusFile : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(WorkbookCorpusFile, ReadsKnownCells) {
    const auto path = corpusSheets() / GetParam().file;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared corpus not present";
    Sheet sheet;
    const auto err = openFirstSheet(path, GetParam().format, sheet);
    ASSERT_FALSE(err) << err->description;
    for (const auto& [row, column, expected] : GetParam().cells)
        EXPECT_EQ(utf8(sheet.cellText(row, column)), expected) << row << "," << column;
}

const std::vector<std::tuple<uint32_t, uint32_t, std::string>> kSampleSS = {
    {1, 1, "Test spreadsheet"}, {2, 1, "2nd row"}, {2, 2, "2nd row 2nd column"}, {4, 1, "This one is red"}};

// The same accented words must come from a Windows-1252 CSV and from UTF-16 and UTF-32
// little-endian CSVs with BOMs, so each decoding path reaches the same text. The TSV keeps TRUE as
// text.
INSTANTIATE_TEST_SUITE_P(
    Corpus, WorkbookCorpusFile,
    ::testing::Values(
        CorpusCase{"apache-poi/SampleSS.xls", Format::Xls, kSampleSS},
        CorpusCase{"apache-poi/SampleSS.xlsx", Format::Xlsx, kSampleSS},
        CorpusCase{"apache-poi/SampleSS.strict.xlsx", Format::Xlsx, kSampleSS},
        CorpusCase{"phpspreadsheet/premiere.win1252.csv",
                   Format::Csv,
                   {{1, 1, "première"}, {1, 3, "troisième"}, {2, 2, "cinquième"}}},
        CorpusCase{"phpspreadsheet/premiere.utf16lebom.csv", Format::Csv, {{1, 1, "première"}, {2, 3, "sixième"}}},
        CorpusCase{"phpspreadsheet/premiere.utf32lebom.csv", Format::Csv, {{1, 1, "première"}, {2, 3, "sixième"}}},
        CorpusCase{
            "phpspreadsheet/example1.tsv", Format::Tab, {{1, 1, "First Name"}, {2, 8, "TRUE"}, {3, 2, "Baker"}}}),
    [](const auto& info) {
        // gtest parameter names allow only letters, digits and underscores, so every other
        // character of the file name becomes '_'.
        std::string n = std::filesystem::path(info.param.file).filename().string();
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Each encrypted or password-protected workbook must come back as an error. The test skips as soon
// as one of them is missing.
TEST(WorkbookCorpus, EncryptedWorkbooksAreRefused) {
    for (const auto& [file, format] : {std::pair{"apache-poi/password.xls", Format::Xls},
                                       std::pair{"apache-poi/xor-encryption-abc.xls", Format::Xls},
                                       std::pair{"apache-poi/protected_passtika.xlsx", Format::Xlsx}}) {
        const auto path = corpusSheets() / file;
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "shared corpus not present";
        Sheet sheet;
        EXPECT_TRUE(openFirstSheet(path, format, sheet)) << file;
    }
}

}  // namespace
}  // namespace tarnwick::workbook
