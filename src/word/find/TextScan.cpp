#include "word/find/TextScan.h"

#include <unicode/uchar.h>

#include <array>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace tarnwick::word::find {

namespace {

bool isHigh(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

struct FoldData {
    std::array<char16_t, 0x10000> table;  // every BMP unit's simple folding
    std::vector<char16_t> changing;       // the units that fold to another, ascending
};

// Blocks of scripts without case (CJK ideographs, Yi, Hangul syllables), the
// surrogates and the private use area: no unit in them folds, and skipping
// them spares three quarters of the lookups, once the largest cost of a
// one-document run. A test compares the whole table with ICU.
constexpr std::pair<char32_t, char32_t> kCaselessBlocks[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA48F},
                                                             {0xAC00, 0xD7A3}, {0xD800, 0xDFFF}, {0xE000, 0xF8FF}};

const FoldData& foldData() {
    // Built once per process; function-local statics are initialised thread-safely.
    static const std::unique_ptr<FoldData> data = [] {
        auto d = std::make_unique<FoldData>();
        for (char32_t c = 0; c < 0x10000; ++c) d->table[c] = static_cast<char16_t>(c);
        const auto* skip = std::begin(kCaselessBlocks);
        for (char32_t c = 0; c < 0x10000; ++c) {
            if (skip != std::end(kCaselessBlocks) && c == skip->first) {
                c = skip++->second;
                continue;
            }
            const auto f = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
            if (f == c || f >= 0x10000) continue;
            d->table[c] = static_cast<char16_t>(f);
            d->changing.push_back(static_cast<char16_t>(c));
        }
        return d;
    }();
    return *data;
}

const std::array<char16_t, 0x10000>& foldTable() {
    return foldData().table;
}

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
    if (c < 0x10000) return foldTable()[c];
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

char16_t foldUnit(char16_t c) {
    return foldTable()[c];
}

const char16_t* foldUnitTable() {
    return foldTable().data();
}

const std::vector<char16_t>& unitsThatFold() {
    return foldData().changing;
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
