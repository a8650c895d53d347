#include "word/find/TextScan.h"

#include <unicode/uchar.h>

#include <array>
#include <iterator>

namespace tarnwick::word::find {

namespace {

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

struct FoldPair {
    char16_t unit;
    char16_t folded;
};

// Every BMP unit that simple case folding maps to another BMP unit,
// ascending; every other unit folds to itself. Taken from ICU when the
// program is built (tools/make_fold_table); a test compares the table with
// ICU at run time, unit by unit.
constexpr FoldPair kFoldPairs[] = {
#include "FoldPairs.inc"
};

// Constant data: no table to build, and its pages are read from the program
// file as the text touches them, where a table built at run time cost a
// one-document run a sixth of its instructions and 32 page faults.
constexpr std::array<char16_t, 0x10000> kFoldTable = [] {
    std::array<char16_t, 0x10000> table{};
    for (size_t unit = 0; unit < table.size(); ++unit) table[unit] = static_cast<char16_t>(unit);
    for (const FoldPair& pair : kFoldPairs) table[pair.unit] = pair.folded;
    return table;
}();

constexpr std::array<char16_t, std::size(kFoldPairs)> kUnitsThatFold = [] {
    std::array<char16_t, std::size(kFoldPairs)> units{};
    for (size_t i = 0; i < units.size(); ++i) units[i] = kFoldPairs[i].unit;
    return units;
}();

}  // namespace

char32_t codePointAt(std::u16string_view text, size_t pos, size_t limit, size_t& len) {
    char16_t c = text[pos];
    if (isHigh(c) && pos + 1 < limit && pos + 1 < text.size() && isLow(text[pos + 1])) {
        len = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[pos + 1] - 0xDC00);
    }
    len = 1;
    return c;
}

char32_t codePointBefore(std::u16string_view text, size_t pos, size_t& len) {
    if (pos == 0) {
        len = 0;
        return 0;
    }
    char16_t c = text[pos - 1];
    if (isLow(c) && pos >= 2 && isHigh(text[pos - 2])) {
        len = 2;
        return 0x10000 + ((static_cast<char32_t>(text[pos - 2]) - 0xD800) << 10) + (c - 0xDC00);
    }
    len = 1;
    return c;
}

char32_t foldCase(char32_t c) {
    if (c < 0x10000) return kFoldTable[c];
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

char16_t foldUnit(char16_t c) {
    return kFoldTable[c];
}

const char16_t* foldUnitTable() {
    return kFoldTable.data();
}

std::u16string_view unitsThatFold() {
    return {kUnitsThatFold.data(), kUnitsThatFold.size()};
}

std::u16string foldText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        size_t len = 0;
        char32_t c = codePointAt(text, i, text.size(), len);
        appendCodePoint(out, foldCase(c));
        i += len;
    }
    return out;
}

bool isWordChar(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    UChar32 u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
    int8_t type = u_charType(u);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK;
}

bool isPhraseBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0xA0;
}

size_t wordEnd(std::u16string_view text, size_t pos) {
    while (pos < text.size()) {
        size_t len = 0;
        if (!isWordChar(codePointAt(text, pos, text.size(), len))) break;
        pos += len;
    }
    return pos;
}

void appendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    }
}

}  // namespace tarnwick::word::find
