/*
 * Compares texts without regard to case in two ways: UTF-16 text through ICU's default full case
 * folding, and byte strings by lowering only A..Z. The helper lowerAsciiChar serves both the byte
 * functions and the ASCII shortcut of the Unicode comparison.
 */
#include "base/TextCompare.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace tarnwick::text {
namespace {

template <typename Char>
Char lowerAsciiChar(Char c) {
    // Only 'A'..'Z' change; a byte of 0x80 or more is negative as a signed char, so it falls
    // outside the range and is left unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

}  // namespace

std::u16string foldCase(std::u16string_view s) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
    u.foldCase(U_FOLD_CASE_DEFAULT);
    // Folding can change the length ("ß", one unit, becomes "ss", two), so the result is sized
    // from u after folding.
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) {
    // ASCII folds to ASCII and nothing else folds to it, so two ASCII texts
    // (file extensions, list headers) need no trip through ICU.
    const auto ascii = [](std::u16string_view s) {
        return std::all_of(s.begin(), s.end(), [](char16_t c) { return c < 0x80; });
    };
    if (ascii(a) && ascii(b)) {
        // The size check must come first: std::equal with three iterators reads b for as many
        // units as a has.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
                   return lowerAsciiChar(x) == lowerAsciiChar(y);
               });
    }
    UErrorCode status = U_ZERO_ERROR;
    // ICU compares the folded forms without building them and returns 0 for equal texts; a failed
    // status counts as unequal.
    const int32_t order = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                                           reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                                           U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAsciiChar<char>);
    return out;
}

bool equalsAsciiIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lowerAsciiChar(x) == lowerAsciiChar(y); });
}

}  // namespace tarnwick::text
