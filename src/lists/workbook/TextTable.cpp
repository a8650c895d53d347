/*
 * Converts between the bytes of .csv or .tab files and Sheets. Reading first decodes the bytes to
 * UTF-16 according to their byte-order mark (decodeTextFile), then splits the text into fields and
 * lines (parseTextTable). Writing renders each cell with cellText, quotes a field where needed,
 * and encodes the whole as UTF-8 behind a mark (encodeTextTable).
 */
#include "lists/workbook/TextTable.h"

#include "base/Utf.h"

namespace tarnwick::workbook {
namespace {

// Two bytes make one unit, in the order the mark chose. A trailing odd byte is dropped, and
// surrogates pass through unchecked.
std::u16string decodeUtf16(std::span<const uint8_t> bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = bigEndian ? bytes[i] : bytes[i + 1];
        const auto lo = bigEndian ? bytes[i + 1] : bytes[i];
        out.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return out;
}

// Four bytes make one code point, and points above U+10FFFF or in the surrogate range become
// U+FFFD. A point from U+10000 up splits into a pair: for U+1F600, 0xF600 gives high
// 0xD800+0x3D=0xD83D and low 0xDC00+0x200=0xDE00. Trailing bytes short of four are dropped.
std::u16string decodeUtf32(std::span<const uint8_t> bytes, bool bigEndian) {
    std::u16string out;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        uint32_t cp =
            bigEndian
                ? (uint32_t{bytes[i]} << 24 | uint32_t{bytes[i + 1]} << 16 | uint32_t{bytes[i + 2]} << 8 | bytes[i + 3])
                : (uint32_t{bytes[i + 3]} << 24 | uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 1]} << 8 |
                   bytes[i]);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A field is quoted as spreadsheet programs quote it: only when it holds the
// separator, a quote or a line break; a quote inside is doubled.
void appendField(std::u16string& out, const std::u16string& field, char16_t separator) {
    // The closing 0 makes the array a C string for find_first_of, so 0 itself is not searched for.
    const char16_t special[] = {separator, u'"', u'\r', u'\n', 0};
    if (field.find_first_of(special) == std::u16string::npos) {
        out += field;
        return;
    }
    out.push_back(u'"');
    for (const char16_t ch : field) {
        if (ch == u'"') out.push_back(u'"');
        out.push_back(ch);
    }
    out.push_back(u'"');
}

}  // namespace

// The UTF-32 little-endian mark is tested before the UTF-16 one because both begin with FF FE. The
// mark itself is cut off before decoding.
std::u16string decodeTextFile(std::span<const uint8_t> bytes) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return text::fromUtf8(raw.substr(3));
    if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)
        return decodeUtf32(bytes.subspan(4), false);
    if (bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        return decodeUtf32(bytes.subspan(4), true);
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return decodeUtf16(bytes.subspan(2), false);
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return decodeUtf16(bytes.subspan(2), true);
    return text::fromUtf8OrCp1252(raw);
}

Sheet parseTextTable(std::u16string_view text, char16_t separator) {
    Sheet sheet;
    uint32_t row = 1;
    uint32_t column = 1;
    std::u16string field;
    size_t i = 0;
    const size_t n = text.size();

    // An empty field sets no cell, but the column counter still advances, so a,,b fills columns 1
    // and 3.
    auto endField = [&] {
        if (!field.empty()) sheet.setText(row, column, std::move(field));
        field.clear();
    };
    while (i < n) {
        // At the start of a field.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote inside the quotes stands for one quote; a single quote
                    // closes the field.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field.push_back(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Separators and line breaks inside quotes are kept as part of the field text.
                field.push_back(text[i++]);
            }
        }
        // The rest of the field, up to a separator or a line end, is taken as it stands.
        while (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n') {
            // Text after the closing quote is appended as it stands, so "ab"c reads as abc. An
            // unclosed quote takes the rest of the file.
            field.push_back(text[i++]);
        }
        endField();
        // At the end of the text no new row is begun, so a final line break adds no empty row.
        if (i >= n) break;
        if (text[i] == separator) {
            ++i;
            ++column;
            continue;
        }
        // A line end: CR LF, LF or CR.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        // For a CR LF pair, i has already stepped past the CR, so the pair counts as a single line
        // end.
        ++i;
        ++row;
        column = 1;
    }
    return sheet;
}

// Every row from 1 to the last used row gets the same number of fields, up to the widest used
// column, so gaps become empty fields. Logicals and numbers are written as cellText shows them.
std::vector<uint8_t> encodeTextTable(const Sheet& sheet, char16_t separator) {
    std::u16string all;
    const uint32_t columns = sheet.usedColumns();
    for (uint32_t r = 1; r <= sheet.usedRows(); ++r) {
        for (uint32_t c = 1; c <= columns; ++c) {
            if (c > 1) all.push_back(separator);
            appendField(all, sheet.cellText(r, c), separator);
        }
        all += u"\r\n";
    }
    // Always UTF-8 with a byte-order mark: spreadsheet programs take the mark
    // as the sign of UTF-8, and no character of any script is lost.
    const std::string file = "\xEF\xBB\xBF" + text::toUtf8(all);
    return {file.begin(), file.end()};
}

}  // namespace tarnwick::workbook
