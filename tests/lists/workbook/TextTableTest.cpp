/*
 * Tests the text-file side of lists. decodeTextFile picks an encoding from a byte-order mark, and
 * falls back to the ANSI code page when the bytes are not well-formed UTF-8. parseTextTable splits
 * the decoded text into a Sheet by separator, line breaks and quotes, and encodeTextTable writes a
 * Sheet as UTF-8 with a BOM. The EncodeField cases run encoder output back through decoder and
 * parser, so each quoting choice is shown to read back as the same cell.
 */
#include "lists/workbook/TextTable.h"

#include <gtest/gtest.h>

#include "base/Utf.h"

namespace tarnwick::workbook {
namespace {

// These convert between byte vectors and strings, so cases can be written as string literals with
// escapes.
std::vector<uint8_t> bytes(std::string_view s) {
    return {s.begin(), s.end()};
}
std::string str(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

struct DecodeCase {
    const char* name;
    std::string input;
    std::u16string expected;
};

class DecodeTextFile : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextFile, PicksTheEncoding) {
    EXPECT_EQ(decodeTextFile(bytes(GetParam().input)), GetParam().expected);
}

// In Windows1252 the lone 0xE9 byte is not valid UTF-8, which sends the whole input through the
// code page. In Utf16OddByteDropped the bytes after the BOM give 'x', and the unpaired last byte
// is dropped.
INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTextFile,
                         ::testing::Values(DecodeCase{"Ascii", "a,b", u"a,b"},
                                           DecodeCase{"Utf8WithoutBom", "caf\xC3\xA9 \xE2\x98\x83", u"café ☃"},
                                           DecodeCase{"Utf8WithBom", "\xEF\xBB\xBF\xC3\xA9", u"é"},
                                           // Not well-formed UTF-8: the ANSI code page.
                                           DecodeCase{"Windows1252", "caf\xE9 \x80 \x96", u"café € –"},
                                           DecodeCase{"Utf16LeBom",
                                                      std::string("\xFF\xFE"
                                                                  "a\0\x03\x26",
                                                                  6),
                                                      u"a☃"},
                                           DecodeCase{"Utf16BeBom", std::string("\xFE\xFF\0a\x26\x03", 6), u"a☃"},
                                           DecodeCase{"Utf16OddByteDropped", std::string("\xFF\xFEx\0y", 5), u"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* name;
    std::u16string text;
    char16_t separator;
    uint32_t rows;
    uint32_t columns;
    std::vector<std::vector<std::u16string>> cells;  // rows x columns, from A1
};

class ParseTextTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTextTable, SplitsIntoCells) {
    const auto& c = GetParam();
    const Sheet sheet = parseTextTable(c.text, c.separator);
    EXPECT_EQ(sheet.usedRows(), c.rows);
    EXPECT_EQ(sheet.usedColumns(), c.columns);
    // Listed cells are compared one by one and the used range separately, because trailing empty
    // fields appear among the cells but not in the used range.
    for (uint32_t r = 0; r < c.cells.size(); ++r)
        for (uint32_t k = 0; k < c.cells[r].size(); ++k)
            EXPECT_EQ(sheet.cellText(r + 1, k + 1), c.cells[r][k]) << "row " << r + 1 << " column " << k + 1;
}

// In LfAndCr a lone LF and a lone CR each end a line, giving three rows. In EmptyLineInTheMiddle
// the blank line is row 2 and counts because row 3 follows it. An unclosed quote swallows the rest
// of the input, including its line break.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTextTable,
    ::testing::Values(
        ParseCase{"CrLf", u"a,b\r\nc,d\r\n", u',', 2, 2, {{u"a", u"b"}, {u"c", u"d"}}},
        ParseCase{"LfAndCr", u"a\nb\rc", u',', 3, 1, {{u"a"}, {u"b"}, {u"c"}}},
        ParseCase{"TabSeparatesTabFiles", u"a,b\tc", u'\t', 1, 2, {{u"a,b", u"c"}}},
        ParseCase{"CommaDoesNotSeparateTabFiles", u"a,b", u'\t', 1, 1, {{u"a,b"}}},
        // Empty trailing fields are empty cells, not used columns.
        ParseCase{"TrailingEmptyFieldsAreNotUsed", u"a,b,,\r\n", u',', 1, 2, {{u"a", u"b", u""}}},
        ParseCase{"BlankFieldIsUsed", u"a,b, \r\n", u',', 1, 3, {{u"a", u"b", u" "}}},
        ParseCase{"EmptyLineInTheMiddle", u"a\r\n\r\nb\r\n", u',', 3, 1, {{u"a"}, {u""}, {u"b"}}},
        ParseCase{"QuotedFieldHoldsSeparatorAndLineBreak", u"\"a,b\r\nc\",d", u',', 1, 2, {{u"a,b\r\nc", u"d"}}},
        ParseCase{"DoubledQuoteInQuotedField", u"\"say \"\"hi\"\"\",x", u',', 1, 2, {{u"say \"hi\"", u"x"}}},
        ParseCase{"QuoteInsideUnquotedFieldIsText", u"say \"hi\",x", u',', 1, 2, {{u"say \"hi\"", u"x"}}},
        ParseCase{"UnclosedQuoteRunsToTheEnd", u"\"abc,def\r\n", u',', 1, 1, {{u"abc,def\r\n"}}},
        ParseCase{"NumbersStayText", u"01,1.50,TRUE", u',', 1, 3, {{u"01", u"1.50", u"TRUE"}}},
        ParseCase{"Empty", u"", u',', 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every row is written out to the sheet's three used columns: row 1 is "café €", an empty field
// and True, and row 2 is an empty field, x and a trailing empty field. é becomes C3 A9 and €
// becomes E2 82 AC after the BOM.
TEST(EncodeTextTable, WritesUtf8WithABomEvenWhenAnsiWouldDo) {
    Sheet s;
    s.setText(1, 1, u"café €");
    s.setLogical(1, 3, true);
    s.setText(2, 2, u"x");
    EXPECT_EQ(str(encodeTextTable(s, u',')),
              "\xEF\xBB\xBF"
              "caf\xC3\xA9 \xE2\x82\xAC,,True\r\n,x,\r\n");
}

struct QuoteCase {
    const char* name;
    std::u16string cell;
    char16_t separator;
    std::string written;  // the line after the byte-order mark
};

class EncodeField : public ::testing::TestWithParam<QuoteCase> {};

// Each field is checked byte for byte after the three-byte BOM, then decoded and parsed again. The
// neighbour "next" shows the field did not spill into column 2, and the width stays 2.
TEST_P(EncodeField, QuotesAsSpreadsheetsDoAndReadsBack) {
    const auto& c = GetParam();
    Sheet s;
    s.setText(1, 1, c.cell);
    s.setText(1, 2, u"next");
    const auto bytes = encodeTextTable(s, c.separator);
    EXPECT_EQ(str(bytes).substr(3), c.written);
    const Sheet back = parseTextTable(decodeTextFile(bytes), c.separator);
    EXPECT_EQ(back.cellText(1, 1), c.cell);
    EXPECT_EQ(back.cellText(1, 2), u"next");
    EXPECT_EQ(back.usedRows(), 1u);
    EXPECT_EQ(back.usedColumns(), 2u);
}

// Quoting follows the separator in use, so a comma in a tab file or a tab in a CSV stays plain.
// CR, LF and quotes are quoted in both forms, and quotes inside are doubled, so a lone quote
// becomes four. Outer blanks alone are written plain.
INSTANTIATE_TEST_SUITE_P(
    Fields, EncodeField,
    ::testing::Values(QuoteCase{"Plain", u"plain", u',', "plain,next\r\n"},
                      QuoteCase{"CommaInCsv", u"Smith, John", u',', "\"Smith, John\",next\r\n"},
                      QuoteCase{"CommaInTabIsPlain", u"Smith, John", u'\t', "Smith, John\tnext\r\n"},
                      QuoteCase{"TabInTab", u"a\tb", u'\t', "\"a\tb\"\tnext\r\n"},
                      QuoteCase{"TabInCsvIsPlain", u"a\tb", u',', "a\tb,next\r\n"},
                      QuoteCase{"QuotesDoubled", u"\"quoted\"", u',', "\"\"\"quoted\"\"\",next\r\n"},
                      QuoteCase{"QuoteInside", u"say \"hi\"", u'\t', "\"say \"\"hi\"\"\"\tnext\r\n"},
                      QuoteCase{"CrLf", u"two\r\nlines", u',', "\"two\r\nlines\",next\r\n"},
                      QuoteCase{"LoneLf", u"a\nb", u'\t', "\"a\nb\"\tnext\r\n"},
                      QuoteCase{"LoneCr", u"a\rb", u',', "\"a\rb\",next\r\n"},
                      QuoteCase{"Blanks", u"  both ends  ", u',', "  both ends  ,next\r\n"},
                      QuoteCase{"OnlyAQuote", u"\"", u',', "\"\"\"\",next\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Characters outside the BMP and outside the ANSI code page survive the UTF-8 round trip. A false
// logical comes back as the text "False", since parsing keeps every field as text.
TEST(EncodeTextTable, RoundTripsThroughTheReader) {
    Sheet s;
    s.setText(1, 1, u"Ünïcödé ☃ 𝄞");
    s.setText(1, 2, u"plain");
    s.setLogical(2, 2, false);
    const Sheet back = parseTextTable(decodeTextFile(encodeTextTable(s, u'\t')), u'\t');
    EXPECT_EQ(back.cellText(1, 1), u"Ünïcödé ☃ 𝄞");
    EXPECT_EQ(back.cellText(1, 2), u"plain");
    EXPECT_EQ(back.cellText(2, 2), u"False");
    EXPECT_EQ(back.usedRows(), 2u);
}

}  // namespace
}  // namespace tarnwick::workbook
