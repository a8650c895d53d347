/*
 * Turns the caret codes of find and replacement texts into search elements and output characters,
 * and adapts a replacement's case to the found text. parseNormalPattern walks the find text once
 * and hands each character or decoded code to a closure. That closure either appends a standalone
 * element or extends the current Literal run in the pattern's units buffer. parseNormalFind
 * flattens those runs back into Char elements. parseNormalPattern and expandReplacement both try
 * controlFromCode first, fall back to readCharCode for digits, and report anything else through
 * badCode as an EngineError.
 */
#include "word/find/CaretCodes.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::find {

namespace {

// Only ASCII 0-9 count, so digits of other scripts end a numeric code.
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Builds the quoted code for error messages; substr clamps len at the end of the text.
std::string codeText(std::u16string_view text, size_t caret, size_t len) {
    return text::toUtf8(text.substr(caret, len));
}

// Quotes the caret and the character after it, or the caret alone when it ends the text. For
// example, a caret at index 3 of "abc^z" is reported as "^z".
[[noreturn]] void badCode(std::u16string_view text, size_t caret, const char* where) {
    size_t len = caret + 1 < text.size() ? 2 : 1;
    throw EngineError(kErrBadPattern, "\"" + codeText(text, caret, len) +
                                          "\" is not a valid special character in the " + where + " text");
}

}  // namespace

// Returning 0 for an unknown letter works because no code here maps to U+0000, and callers rely on
// that in their if-initialisers. ^m maps to a form feed here, but parseNormalPattern intercepts m
// first, so only replacements use this mapping for it.
char32_t controlFromCode(char16_t c) {
    // The codes that stand for one character, in find and replacement texts alike.
    switch (c) {
        case u'p':
            return u'\r';
        case u't':
            return u'\t';
        case u'l':
            return u'\v';
        case u'm':
            return u'\f';
        case u'n':
            return 0x0E;
        case u's':
            return 0xA0;
        case u'~':
            return 0x1E;
        case u'-':
            return 0x1F;
        case u'+':
            return 0x2014;
        case u'=':
            return 0x2013;
        case u'^':
            return u'^';
        default:
            return 0;
    }
}

char32_t readCharCode(std::u16string_view text, size_t& pos, const char* where) {
    size_t start = pos;
    // Reads three digits at most, or four when the first digit is 0. For example, "^1234" reads
    // 123 and leaves pos on the '4', which is then taken as literal text.
    size_t maxDigits = (pos < text.size() && text[pos] == u'0') ? 4 : 3;
    unsigned value = 0;
    size_t n = 0;
    while (pos < text.size() && n < maxDigits && isDigit(text[pos])) {
        value = value * 10 + (text[pos] - u'0');
        ++pos;
        ++n;
    }
    // With no digit, pos is left unchanged and 0 tells the caller this was not a number.
    if (n == 0) return 0;
    // ^0, ^000 and values above 255 are errors. The message quotes from the caret (start - 1)
    // through the last digit read.
    if (value == 0 || value > 255) {
        throw EngineError(kErrBadPattern, "\"" + codeText(text, start - 1, pos - start + 1) +
                                              "\" is not a valid character code in the " + where + " text");
    }
    // Values 128-159 are decoded as one Windows-1252 byte. Every other value from 1 to 255 is
    // returned as the code point itself.
    if (value >= 0x80 && value <= 0x9F) {
        std::string byte(1, static_cast<char>(value));
        return text::fromCp1252(byte)[0];
    }
    return value;
}

namespace {

// Character 12 stands for a page break and a section break alike.
FindElement charElement(char32_t c) {
    // A form feed can reach here from plain text, ^12 or ^u12, and each becomes AnyBreak; ^m never
    // comes this way because it is turned into PageBreak directly.
    if (c == u'\f') return {FindElement::AnyBreak, 0};
    return {FindElement::Char, c};
}

}  // namespace

NormalPattern parseNormalPattern(std::u16string_view findText) {
    NormalPattern out;
    out.units.reserve(findText.size());  // never more units than the text has
    // A plain character joins the run in progress, which is the last element.
    bool inRun = false;
    // Plain means a Char in the basic plane outside the surrogate range, so matchAt can compare a
    // run unit by unit. Anything else is its own element and closes the run: "ab^?cd" gives
    // Literal(run 0 "ab"), AnyChar, Literal(run 1 "cd").
    const auto add = [&](FindElement e) {
        const bool plain = e.kind == FindElement::Char && e.cp < 0x10000 && (e.cp < 0xD800 || e.cp > 0xDFFF);
        if (!plain) {
            out.elements.push_back(e);
            inRun = false;
            return;
        }
        if (!inRun) {
            // A Literal's cp is the index of its run in runs, not a character.
            out.elements.push_back({FindElement::Literal, static_cast<char32_t>(out.runs.size())});
            out.runs.push_back({out.units.size(), 0});
            inRun = true;
        }
        out.units.push_back(static_cast<char16_t>(e.cp));
        ++out.runs.back().length;
    };
    for (size_t i = 0; i < findText.size();) {
        if (findText[i] != u'^') {
            size_t len = 0;
            // Plain text is read by code point, so a surrogate pair becomes one Char element
            // outside any run.
            char32_t c = codePointAt(findText, i, findText.size(), len);
            // Only quotes typed as themselves become Quote; ^34 and ^39 go through readCharCode
            // and charElement and stay plain Chars.
            if (c == u'"' || c == u'\'')
                add({FindElement::Quote, c});
            else
                add(charElement(c));
            i += len;
            continue;
        }
        size_t caret = i;
        // A caret that ends the text is an error, not a literal caret; ^^ finds a caret.
        if (i + 1 >= findText.size()) badCode(findText, caret, "Find What");
        char16_t code = findText[i + 1];
        i += 2;
        // Tested before controlFromCode, which would turn m into a plain form feed, so that the
        // pattern can tell a page break from a section break.
        if (code == u'm') {
            add({FindElement::PageBreak, 0});
            continue;
        }
        // The remaining fixed codes (^p, ^t, ^s and the like) become Chars, which may join a
        // literal run.
        if (char32_t c = controlFromCode(code)) {
            add({FindElement::Char, c});
            continue;
        }
        switch (code) {
            case u'?':
                add({FindElement::AnyChar, 0});
                continue;
            case u'#':
                add({FindElement::Digit, 0});
                continue;
            case u'$':
                add({FindElement::Letter, 0});
                continue;
            case u'w':
                add({FindElement::WhiteRun, 0});
                continue;
            case u'b':
                add({FindElement::SectionBreak, 0});
                continue;
            case u'g':
                add({FindElement::Char, 0x01});
                continue;
            case u'f':
                add({FindElement::FootnoteMark, 0});
                continue;
            case u'e':
                add({FindElement::EndnoteMark, 0});
                continue;
            case u'a':
                add({FindElement::Char, 0x05});
                continue;
            case u'd':
                add({FindElement::Field, 0});
                continue;
            // Takes up to seven decimal digits and rejects 0, surrogates and anything above
            // U+10FFFF. For example, ^u8212 gives U+2014, and ^u12 goes through charElement to
            // AnyBreak.
            case u'u': {
                unsigned long value = 0;
                size_t n = 0;
                while (i < findText.size() && n < 7 && isDigit(findText[i])) {
                    value = value * 10 + (findText[i] - u'0');
                    ++i;
                    ++n;
                }
                if (n == 0 || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                    throw EngineError(kErrBadPattern, "\"" + codeText(findText, caret, i - caret) +
                                                          "\" is not a valid Unicode character code");
                }
                add(charElement(static_cast<char32_t>(value)));
                continue;
            }
            default:
                break;
        }
        --i;  // back onto the code letter or digit
        // A digit here is read as ^nnn; for any other unknown letter, readCharCode returns 0
        // without moving i and badCode reports the code.
        if (char32_t c = readCharCode(findText, i, "Find What")) {
            add(charElement(c));
            continue;
        }
        badCode(findText, caret, "Find What");
    }
    return out;
}

// Each Literal run is expanded to one Char per unit, which is one per character because runs hold
// no surrogates. No case folding is applied here.
std::vector<FindElement> parseNormalFind(std::u16string_view findText) {
    const NormalPattern pattern = parseNormalPattern(findText);
    std::vector<FindElement> out;
    out.reserve(pattern.elements.size());
    for (const FindElement& e : pattern.elements) {
        if (e.kind != FindElement::Literal) {
            out.push_back(e);
            continue;
        }
        const auto& run = pattern.runs[e.cp];
        for (size_t k = 0; k < run.length; ++k) out.push_back({FindElement::Char, pattern.units[run.at + k]});
    }
    return out;
}

std::u16string expandReplacement(std::u16string_view replaceText, std::u16string_view text, const Match& match,
                                 bool wildcards) {
    // Most replacement texts hold no code at all: they stand as typed.
    if (replaceText.find(u'^') == std::u16string_view::npos &&
        (!wildcards || replaceText.find(u'\\') == std::u16string_view::npos))
        return std::u16string(replaceText);
    std::u16string out;
    // The capacity allows for one copy of the found text; repeated ^& or groups simply grow the
    // string.
    out.reserve(replaceText.size() + match.length);
    for (size_t i = 0; i < replaceText.size();) {
        char16_t c = replaceText[i];
        // In wildcard mode a backslash must start \1-\9 or \\, and anything else, including a
        // trailing backslash, throws. Digits are 1-based, so \2 reads groups[1].
        if (wildcards && c == u'\\') {
            if (i + 1 < replaceText.size() && replaceText[i + 1] >= u'1' && replaceText[i + 1] <= u'9') {
                size_t n = replaceText[i + 1] - u'1';
                // A group number the pattern does not capture is an error rather than an empty
                // string.
                if (n >= match.groups.size()) {
                    throw EngineError(kErrBadPattern, "The replacement text refers to group \\" +
                                                          std::to_string(n + 1) + ", which the pattern does not have");
                }
                auto [gs, gl] = match.groups[n];
                // A group that took no part (npos start) adds nothing.
                if (gs != std::u16string_view::npos) out.append(text.substr(gs, gl));
                i += 2;
                continue;
            }
            if (i + 1 < replaceText.size() && replaceText[i + 1] == u'\\') {
                out.push_back(u'\\');
                i += 2;
                continue;
            }
            throw EngineError(
                kErrBadPattern,
                "\"" + codeText(replaceText, i, i + 1 < replaceText.size() ? 2 : 1) +
                    "\" is not valid in a wildcard replacement text (use \\1 to \\9, or \\\\ for a backslash)");
        }
        // Other units are copied as they stand, so surrogate pairs pass through unchanged.
        if (c != u'^') {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t caret = i;
        if (i + 1 >= replaceText.size()) badCode(replaceText, caret, "Replace With");
        char16_t code = replaceText[i + 1];
        i += 2;
        if (char32_t ch = controlFromCode(code)) {
            appendCodePoint(out, ch);
            continue;
        }
        // ^& copies the whole match out of the searched text.
        if (code == u'&') {
            out.append(text.substr(match.start, match.length));
            continue;
        }
        if (code == u'c') {
            throw EngineError(kErrBadPattern, "\"^c\" (the clipboard) cannot be used in a replacement text here");
        }
        // As in the find text, i steps back onto the code for readCharCode. Find-only codes such
        // as ^? or ^# end in badCode.
        --i;
        if (char32_t ch = readCharCode(replaceText, i, "Replace With")) {
            appendCodePoint(out, ch);
            continue;
        }
        badCode(replaceText, caret, "Replace With");
    }
    return out;
}

namespace {

// Title-case letters count as capitals; the ASCII cases avoid calling ICU.
bool isUpperLike(UChar32 c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return u_isupper(c) || u_istitle(c);
}

bool isLower(UChar32 c) {
    if (c < 0x80) return c >= 'a' && c <= 'z';
    return u_islower(c);
}

}  // namespace

std::u16string adaptCase(std::u16string_view found, std::u16string replacement) {
    // Makes one pass over the found text, skipping uncased characters such as digits and spaces.
    // It counts capitals and lower-case letters, records whether the first cased character is a
    // capital, and clears restLower when any later cased one is not lower-case.
    size_t upper = 0, lower = 0;
    bool firstUpper = false, seenCased = false, restLower = true;
    for (size_t i = 0; i < found.size();) {
        size_t len = 0;
        UChar32 c = static_cast<UChar32>(codePointAt(found, i, found.size(), len));
        i += len;
        bool up = isUpperLike(c);
        bool low = isLower(c);
        if (!up && !low) continue;
        if (!seenCased) {
            firstUpper = up;
            seenCased = true;
        } else if (!low) {
            restLower = false;
        }
        upper += up;
        lower += low;
    }
    // A found text with no cased character, such as "123", leaves the replacement as typed.
    if (!seenCased) return replacement;
    // All capitals needs at least two capitals, so "AB" -> "the" gives "THE", while a lone "A"
    // falls to the capitalised case below.
    if (lower == 0 && upper >= 2) {
        UErrorCode status = U_ZERO_ERROR;
        // The first attempt leaves eight spare units, since upper-casing can lengthen text (ß
        // becomes SS). On overflow, ICU reports the needed length in n and the call is repeated at
        // exactly that size.
        std::u16string out(replacement.size() + 8, u'\0');
        int32_t n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                 reinterpret_cast<const UChar*>(replacement.data()),
                                 static_cast<int32_t>(replacement.size()), "", &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            status = U_ZERO_ERROR;
            out.assign(static_cast<size_t>(n), u'\0');
            n = u_strToUpper(reinterpret_cast<UChar*>(out.data()), n,
                             reinterpret_cast<const UChar*>(replacement.data()),
                             static_cast<int32_t>(replacement.size()), "", &status);
        }
        // On any other ICU failure the replacement is returned unchanged.
        if (U_FAILURE(status)) return replacement;
        out.resize(static_cast<size_t>(n));
        return out;
    }
    // Only a found text such as "Word" or "A" capitalises; "wORD", "WoRd" and "word" leave the
    // replacement as typed.
    if (!(firstUpper && restLower)) return replacement;
    // Capitalise an all-lower-case replacement at its first word character
    // (a replacement that starts with a digit stays as typed); one with any
    // capital stays as typed.
    size_t firstPos = std::u16string_view::npos, firstLen = 0;
    // Records the first word character, and returns at once if any capital appears anywhere in the
    // replacement.
    for (size_t i = 0; i < replacement.size();) {
        size_t len = 0;
        UChar32 c = static_cast<UChar32>(codePointAt(replacement, i, replacement.size(), len));
        if (isUpperLike(c)) return replacement;
        if (firstPos == std::u16string_view::npos && isWordChar(static_cast<char32_t>(c))) {
            firstPos = i;
            firstLen = len;
        }
        i += len;
    }
    // A first word character that is not a lower-case letter, such as the digit in "2nd", leaves
    // the replacement as typed.
    if (firstPos != std::u16string_view::npos &&
        !isLower(static_cast<UChar32>(codePointAt(replacement, firstPos, replacement.size(), firstLen)))) {
        return replacement;
    }
    if (firstPos == std::u16string_view::npos) return replacement;
    std::u16string out(replacement.substr(0, firstPos));
    size_t len = 0;
    // Characters before the first word character are kept. u_totitle gives a letter its title-case
    // form where that form differs from the upper-case one.
    appendCodePoint(out, static_cast<char32_t>(u_totitle(
                             static_cast<UChar32>(codePointAt(replacement, firstPos, replacement.size(), len)))));
    out.append(replacement.substr(firstPos + firstLen));
    return out;
}

}  // namespace tarnwick::word::find
