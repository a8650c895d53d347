/*
 * Matches a normal-mode find text. The parsed pattern is case-folded once when match case is off;
 * find then picks candidate positions and matchAt walks the pattern's elements against the text
 * there. A pattern built from a SharedText is compiled once and shared across threads through a
 * locked table of weak references, and each matcher keeps its pattern alive through mShared. A
 * lone ^d bypasses character matching and is found through the text's object table. replacement
 * expands codes, then adapts case unless match case is on or the match is a field.
 */
#include "word/find/NormalMatcher.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "word/EngineError.h"
#include "word/find/TextObjects.h"
#include "word/find/TextScan.h"
#include "word/find/UnitSearch.h"

namespace tarnwick::word::find {

namespace {

constexpr size_t npos = std::u16string_view::npos;

// Space, tab, no-break space and any non-ASCII space separator count; line breaks and paragraph
// marks do not.
bool isBlank(char32_t c) {
    if (c == u' ' || c == u'\t' || c == 0xA0) return true;
    return c > 0x7F && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// A straight quote typed in the find text stands for its curly forms too.
bool isQuoteOf(char32_t typed, char32_t c) {
    // A typed " also matches U+201C and U+201D; the only other typed quote, ', also matches U+2018
    // and U+2019.
    if (c == typed) return true;
    if (typed == u'"') return c == 0x201C || c == 0x201D;
    return c == 0x2018 || c == 0x2019;
}

}  // namespace

// Fails only when a word character touches the start from outside or the end from outside. So
// "cat" inside "cats" fails, while a match that begins and ends with punctuation passes whatever
// surrounds it. An empty range is never a whole word.
bool isWholeWordMatch(std::u16string_view text, size_t start, size_t end) {
    if (end <= start) return false;
    size_t len = 0;
    char32_t first = codePointAt(text, start, end, len);
    char32_t before = codePointBefore(text, start, len);
    if (start > 0 && isWordChar(before) && isWordChar(first)) return false;
    char32_t last = codePointBefore(text.substr(0, end), end, len);
    if (end < text.size()) {
        char32_t after = codePointAt(text, end, text.size(), len);
        if (isWordChar(last) && isWordChar(after)) return false;
    }
    return true;
}

namespace {

NormalPattern compilePattern(std::u16string_view findText, bool matchCase) {
    NormalPattern pattern = parseNormalPattern(findText);
    for (const auto& e : pattern.elements) {
        // A match never crosses a field's edge, so nothing can stand next to a whole field.
        if (e.kind == FindElement::Field && pattern.elements.size() > 1)
            throw EngineError(kErrBadPattern, "\"^d\" (a field) can only be searched for on its own");
    }
    // Without match case, Chars are folded with foldCase and run units with the unit table, so
    // matchAt can compare folded text against an already folded pattern.
    if (!matchCase) {
        for (auto& e : pattern.elements) {
            if (e.kind == FindElement::Char) e.cp = foldCase(e.cp);
        }
        const char16_t* fold = foldUnitTable();
        for (auto& unit : pattern.units) unit = fold[unit];
    }
    return pattern;
}

// A pattern made from a shared text holds the text, so that while the
// pattern is alive the text's address names no other text.
struct PatternOfText {
    SharedText text;
    NormalPattern pattern;
};

// A weak reference, so the table never keeps a pattern alive on its own; expired rows are purged
// on the next call.
struct KeptPattern {
    const void* text;
    bool matchCase;
    std::weak_ptr<const PatternOfText> made;
};

std::shared_ptr<const NormalPattern> sharedPattern(const SharedText& findText, bool matchCase) {
    static std::mutex mutex;
    static std::vector<KeptPattern> kept;
    std::lock_guard lock(mutex);
    std::erase_if(kept, [](const KeptPattern& k) { return k.made.expired(); });
    for (const auto& k : kept) {
        if (k.text != findText.identity() || k.matchCase != matchCase) continue;
        // Returns an aliasing pointer that points at the pattern but owns the whole PatternOfText,
        // and so the text with it.
        if (auto made = k.made.lock()) return {made, &made->pattern};
    }
    // Made under the lock: the other workers wait for it instead of making their own.
    auto made = std::make_shared<const PatternOfText>(PatternOfText{findText, compilePattern(findText, matchCase)});
    // A text without an identity is compiled but not recorded, so every such call compiles anew.
    if (findText.identity()) kept.push_back({findText.identity(), matchCase, made});
    return {made, &made->pattern};
}

}  // namespace

// Compiles a private pattern that no other matcher shares.
NormalMatcher::NormalMatcher(std::u16string_view findText, bool matchCase, bool wholeWord)
    : NormalMatcher(std::make_shared<const NormalPattern>(compilePattern(findText, matchCase)), matchCase, wholeWord) {}

std::unique_ptr<NormalMatcher> NormalMatcher::sharing(const SharedText& findText, bool matchCase, bool wholeWord) {
    return std::unique_ptr<NormalMatcher>(new NormalMatcher(sharedPattern(findText, matchCase), matchCase, wholeWord));
}

NormalMatcher::NormalMatcher(std::shared_ptr<const NormalPattern> pattern, bool matchCase, bool wholeWord)
    : mShared(std::move(pattern)),
      mPattern(*mShared),
      mMatchCase(matchCase),
      mWholeWord(wholeWord),
      mFold(foldUnitTable()) {
    mField = mPattern.elements.size() == 1 && mPattern.elements[0].kind == FindElement::Field;
    // Only a Char or the first unit of a Literal run can drive the skip-ahead in find. 0xD800
    // means none: an empty pattern, any other element kind, and characters from U+D800 upward give
    // no skip.
    const auto first = [&]() -> char32_t {
        if (mPattern.elements.empty()) return 0xD800;
        if (mPattern.elements[0].kind == FindElement::Char) return mPattern.elements[0].cp;
        if (mPattern.elements[0].kind == FindElement::Literal)
            return mPattern.units[mPattern.runs[mPattern.elements[0].cp].at];
        return 0xD800;
    }();
    if (first < 0xD800) {
        mFirstIsUnit = true;
        mFirstUnit = static_cast<char16_t>(first);
        // Without match case, mFirstUnits lists every unit that folds to the already folded first
        // unit, for findAnyUnit to search for.
        mFirstUnits = mMatchCase ? std::u16string(1, mFirstUnit) : std::u16string(unitsFoldingTo(mFirstUnit));
    }
}

// Tests one character against one element. e.cp was folded at compile time, so only the text's
// character is folded. With no mObjects, page breaks still match, but section breaks, footnote
// marks and endnote marks never do.
bool NormalMatcher::elementAccepts(const FindElement& e, char32_t c, size_t pos) const {
    auto isObject = [&](TextObject::Kind kind) { return mObjects && mObjects->at(pos, kind); };
    switch (e.kind) {
        case FindElement::Char:
            return (mMatchCase ? c : foldCase(c)) == e.cp;
        case FindElement::Quote:
            return isQuoteOf(e.cp, c);
        case FindElement::PageBreak:
            return c == u'\f' && !isObject(TextObject::Kind::SectionBreak);
        case FindElement::SectionBreak:
            return c == u'\f' && isObject(TextObject::Kind::SectionBreak);
        case FindElement::AnyBreak:
            return c == u'\f';
        case FindElement::FootnoteMark:
            return c == 0x02 && isObject(TextObject::Kind::FootnoteMark);
        case FindElement::EndnoteMark:
            return c == 0x02 && isObject(TextObject::Kind::EndnoteMark);
        case FindElement::Field:
            return false;  // whole fields are found by findField
        case FindElement::Literal:
            return false;  // matched as a run by matchAt
        case FindElement::AnyChar:
            return true;
        case FindElement::Digit:
            return u_isdigit(static_cast<UChar32>(c)) != 0;
        case FindElement::Letter:
            return u_isalpha(static_cast<UChar32>(c)) != 0;
        case FindElement::WhiteRun:
            return isBlank(c);
    }
    return false;
}

// Returns the length in units of a match of the elements from elem onward starting at pos, or npos
// if there is none. Each element must start before end, so a pattern running past the window
// fails.
size_t NormalMatcher::matchAt(std::u16string_view text, size_t elem, size_t pos, size_t end) const {
    size_t start = pos;
    for (; elem < mPattern.elements.size(); ++elem) {
        const FindElement& e = mPattern.elements[elem];
        if (pos >= end) return npos;
        if (e.kind == FindElement::Literal) {
            // Surrogates are never in a run, so unit by unit is character by character.
            const auto& run = mPattern.runs[e.cp];
            // A run longer than the rest of the window fails before any unit is read.
            if (end - pos < run.length) return npos;
            const char16_t* want = mPattern.units.data() + run.at;
            const char16_t* have = text.data() + pos;
            if (mMatchCase) {
                if (!std::equal(want, want + run.length, have)) return npos;
            } else {
                for (size_t k = 0; k < run.length; ++k)
                    if (mFold[have[k]] != want[k]) return npos;
            }
            pos += run.length;
            continue;
        }
        // A plain character against a unit that is a whole code point: what
        // elementAccepts decides, without its calls (this runs at every candidate).
        if (e.kind == FindElement::Char && (text[pos] < 0xD800 || text[pos] > 0xDFFF)) {
            if ((mMatchCase ? text[pos] : mFold[text[pos]]) != e.cp) return npos;
            ++pos;
            continue;
        }
        size_t len = 0;
        char32_t c = codePointAt(text, pos, end, len);
        if (!elementAccepts(e, c, pos)) return npos;
        pos += len;
        if (e.kind == FindElement::WhiteRun) {
            // ^w takes the longest run of white space that lets the rest match.
            std::vector<size_t> stops{pos};
            while (pos < end) {
                c = codePointAt(text, pos, end, len);
                if (!isBlank(c)) break;
                pos += len;
                stops.push_back(pos);
            }
            for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
                size_t rest = matchAt(text, elem + 1, *it, end);
                if (rest != npos) return (*it - start) + rest;
            }
            return npos;
        }
    }
    return pos - start;
}

// Looks through the field objects in [from, end), turning each field's start into a text position
// with toText.
std::optional<Match> NormalMatcher::findField(size_t from, size_t end) const {
    if (!mObjects) return std::nullopt;
    while (const TextObject* f = mObjects->first(from, end, TextObject::Kind::Field)) {
        size_t start = mObjects->toText(f->start);
        // A field that shows nothing has no text to select.
        if (f->end > f->start) {
            Match m;
            m.start = start;
            m.length = f->end - f->start;
            return m;
        }
        // A field that shows nothing is skipped by searching again from one unit past its start.
        from = start + 1;
    }
    return std::nullopt;
}

std::optional<Match> NormalMatcher::find(std::u16string_view text, size_t from, size_t end) const {
    // An empty pattern never matches, and end is clamped to the text.
    if (mPattern.elements.empty()) return std::nullopt;
    end = std::min(end, text.size());
    // The field may end beyond the window: its own edges are the barriers it stands between.
    if (mField) return findField(from, end);
    for (size_t pos = from; pos < end;) {
        if (mFirstIsUnit) {
            // Skip quickly to the next place where the first character can match.
            const char16_t* p = text.data() + pos;
            const char16_t* stop = text.data() + end;
            // Without a list of folding units, the fold table is checked unit by unit instead.
            if (!mFirstUnits.empty()) {
                p = findAnyUnit(p, stop, mFirstUnits);
            } else {
                while (p < stop && mFold[*p] != mFirstUnit) ++p;
            }
            pos = static_cast<size_t>(p - text.data());
            if (pos >= end) break;
        }
        size_t len = matchAt(text, 0, pos, end);
        // Empty matches and whole-word failures move on to the next position, where a later
        // candidate can still match.
        if (len != npos && len > 0 && (!mWholeWord || isWholeWordMatch(text, pos, pos + len))) {
            Match m;
            m.start = pos;
            m.length = len;
            return m;
        }
        // Advancing by one code point keeps the scan from stopping inside a surrogate pair.
        size_t step = 0;
        codePointAt(text, pos, end, step);
        pos += step;
    }
    return std::nullopt;
}

bool NormalMatcher::sameContextBefore(std::u16string_view a, std::u16string_view b) const {
    // Only whole-word tests read before from, and then only whether the last character there is a
    // word character.
    if (!mWholeWord) return true;
    auto wordBefore = [](std::u16string_view s) {
        size_t len = 0;
        return isWordChar(codePointBefore(s, s.size(), len));
    };
    return wordBefore(a) == wordBefore(b);
}

std::u16string NormalMatcher::replacement(std::u16string_view text, const Match& match,
                                          std::u16string_view replaceText) const {
    // Wildcards are off, so backslashes stay literal and only ^ codes expand.
    std::u16string out = expandReplacement(replaceText, text, match, false);
    // What a field shows says nothing about how its replacement is to be written.
    if (mMatchCase || mField) return out;
    return adaptCase(text.substr(match.start, match.length), std::move(out));
}

}  // namespace tarnwick::word::find
