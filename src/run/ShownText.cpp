/*
 * Turns story text into one-line display text and cuts the context around an occurrence. shownText
 * swaps each control character for a visible mark. contextBefore and contextAfter step up to
 * kContextCharacters characters from a clamped position, taking a surrogate pair as one step, then
 * pass the slice through shownText.
 */
#include "run/ShownText.h"

#include <algorithm>

namespace tarnwick {
namespace {

bool isLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

std::u16string shownText(std::u16string_view text) {
    std::u16string shown(text);
    for (char16_t& c : shown) {
        // Each control character becomes exactly one mark, so offsets into the shown text match
        // the original.
        if (c >= 0x20) continue;
        switch (c) {
            case u'\r':
            case u'\n':
                c = u'\u00B6';
                break;
            case u'\t':
                c = u'\u2192';
                break;
            case u'\v':
                c = u'\u21B5';
                break;
            case u'\a':
                c = u'\u00A4';
                break;
            default:
                c = u'\u00B7';
        }
    }
    return shown;
}

std::u16string contextBefore(std::u16string_view text, size_t at) {
    // A position past the end is clamped to the end instead of reading out of range.
    at = std::min(at, text.size());
    size_t from = at;
    for (size_t taken = 0; taken < kContextCharacters && from > 0; ++taken) {
        --from;
        // Landing on a low surrogate also takes the high one before it, so a pair is never split.
        if (from > 0 && isLowSurrogate(text[from])) --from;
    }
    return shownText(text.substr(from, at - from));
}

std::u16string contextAfter(std::u16string_view text, size_t at) {
    at = std::min(at, text.size());
    size_t to = at;
    for (size_t taken = 0; taken < kContextCharacters && to < text.size(); ++taken) {
        ++to;
        // A low surrogate after the step joins it, so a pair counts as one character.
        if (to < text.size() && isLowSurrogate(text[to])) ++to;
    }
    return shownText(text.substr(at, to - at));
}

}  // namespace tarnwick
