#include "word/find/NormalMatcher.h"

#include <unicode/uchar.h>

#include "word/EngineError.h"
#include "word/find/TextObjects.h"
#include "word/find/TextScan.h"
#include "word/find/UnitSearch.h"

namespace tarnwick::word::find {

namespace {

constexpr size_t npos = std::u16string_view::npos;

bool isBlank(char32_t c) {
    if (c == u' ' || c == u'\t' || c == 0xA0) return true;
    return c > 0x7F && u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

// A straight quote typed in the find text stands for its curly forms too.
bool isQuoteOf(char32_t typed, char32_t c) {
    if (c == typed) return true;
    if (typed == u'"') return c == 0x201C || c == 0x201D;
    return c == 0x2018 || c == 0x2019;
}

}  // namespace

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

NormalMatcher::NormalMatcher(std::u16string_view findText, bool matchCase, bool wholeWord)
    : mElements(parseNormalFind(findText)), mMatchCase(matchCase), mWholeWord(wholeWord), mFold(foldUnitTable()) {
    for (const auto& e : mElements) {
        if (e.kind != FindElement::Field) continue;
        // A match never crosses a field's edge, so nothing can stand next to a whole field.
        if (mElements.size() > 1)
            throw EngineError(kErrBadPattern, "\"^d\" (a field) can only be searched for on its own");
        mField = true;
    }
    if (!mMatchCase) {
        for (auto& e : mElements) {
            if (e.kind == FindElement::Char) e.cp = foldCase(e.cp);
        }
    }
    if (!mElements.empty() && mElements[0].kind == FindElement::Char && mElements[0].cp < 0xD800) {
        mFirstIsUnit = true;
        mFirstUnit = static_cast<char16_t>(mElements[0].cp);
        mFirstUnits = mMatchCase ? std::u16string(1, mFirstUnit) : std::u16string(unitsFoldingTo(mFirstUnit));
    }
}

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

size_t NormalMatcher::matchAt(std::u16string_view text, size_t elem, size_t pos, size_t end) const {
    size_t start = pos;
    for (; elem < mElements.size(); ++elem) {
        const FindElement& e = mElements[elem];
        if (pos >= end) return npos;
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
        from = start + 1;
    }
    return std::nullopt;
}

std::optional<Match> NormalMatcher::find(std::u16string_view text, size_t from, size_t end) const {
    if (mElements.empty()) return std::nullopt;
    end = std::min(end, text.size());
    // The field may end beyond the window: its own edges are the barriers it stands between.
    if (mField) return findField(from, end);
    for (size_t pos = from; pos < end;) {
        if (mFirstIsUnit) {
            // Skip quickly to the next place where the first character can match.
            const char16_t* p = text.data() + pos;
            const char16_t* stop = text.data() + end;
            if (!mFirstUnits.empty()) {
                p = findAnyUnit(p, stop, mFirstUnits);
            } else {
                while (p < stop && mFold[*p] != mFirstUnit) ++p;
            }
            pos = static_cast<size_t>(p - text.data());
            if (pos >= end) break;
        }
        size_t len = matchAt(text, 0, pos, end);
        if (len != npos && len > 0 && (!mWholeWord || isWholeWordMatch(text, pos, pos + len))) {
            Match m;
            m.start = pos;
            m.length = len;
            return m;
        }
        size_t step = 0;
        codePointAt(text, pos, end, step);
        pos += step;
    }
    return std::nullopt;
}

std::u16string NormalMatcher::replacement(std::u16string_view text, const Match& match,
                                          std::u16string_view replaceText) const {
    std::u16string out = expandReplacement(replaceText, text, match, false);
    // What a field shows says nothing about how its replacement is to be written.
    if (mMatchCase || mField) return out;
    return adaptCase(text.substr(match.start, match.length), out);
}

}  // namespace tarnwick::word::find
