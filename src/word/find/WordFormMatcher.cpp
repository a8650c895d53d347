/*
 * Finds every inflected form of one find word and replaces each with the same form of the
 * replacement word. The constructor parses the find text. When that text is one literal word of
 * ASCII letters, it collects each distinct form of that word's lexeme, with the slots the form
 * fills and the shortest and longest form lengths. Any other text is handed to a NormalMatcher
 * fallback. find walks whole words and reports the first one equal to a form, carrying its slots
 * in the Match; replacement feeds those slots to inflect and then adapts case to the found text.
 */
#include "word/find/WordFormMatcher.h"

#include <algorithm>

#include "base/Utf.h"
#include "word/find/CaretCodes.h"
#include "word/find/NormalMatcher.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::find {

namespace {

// The word in lower-case ASCII when it is one word of letters a-z (in any
// case), otherwise empty.
std::string asciiWord(std::u16string_view w) {
    std::string out;
    out.reserve(w.size());
    for (char16_t c : w) {
        char16_t f = foldUnit(c);
        // Any unit that is not a-z after folding rejects the whole word, so "Stand" gives "stand"
        // while "don't" or "run2" give empty.
        if (f < u'a' || f > u'z') return {};
        out.push_back(static_cast<char>(f));
    }
    return out;
}

// Drops leading and trailing units that isPhraseBlank accepts, so a find text such as " run "
// still counts as one word.
std::u16string_view trimBlanks(std::u16string_view s) {
    while (!s.empty() && isPhraseBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isPhraseBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

WordFormMatcher::WordFormMatcher(std::u16string_view findText)
    : WordFormMatcher(findText, WordFormLexicon::instance()) {}

WordFormMatcher::WordFormMatcher(std::u16string_view findText, const WordFormLexicon& lexicon) : mLexicon(lexicon) {
    std::u16string expanded;
    // Becomes false as soon as any parsed element is not a plain character, so find codes never
    // reach the lexicon.
    bool literal = true;
    for (const FindElement& e : parseNormalFind(findText)) {
        if (e.kind != FindElement::Char) literal = false;
        appendCodePoint(expanded, e.cp);
    }
    std::string word = literal ? asciiWord(trimBlanks(expanded)) : std::string();
    if (word.empty()) {
        // A literal find text that is empty or only blanks gets no fallback and no forms, so find
        // returns nothing for it.
        if (!trimBlanks(expanded).empty() || !literal) {
            mFallback = std::make_unique<NormalMatcher>(findText, false, true);
        }
        return;
    }
    Lexeme lex = mLexicon.lexemeOf(word);
    std::vector<std::string> all;
    if (lex.empty()) {
        all.push_back(word);  // a word the lexicon does not know is found as itself
    } else {
        for (const auto& slot : lex.forms) {
            for (const auto& f : slot) {
                // Forms are collected across all slots with duplicates dropped, in the order first
                // seen.
                if (std::find(all.begin(), all.end(), f) == all.end()) all.push_back(f);
            }
        }
    }
    for (const auto& f : all) {
        mForms.push_back({text::u16(f), lex.slotsOf(f)});
        // Zero means no length yet. For example, "stand", "stands", "stood" and "standing" give a
        // minimum of 5 and a maximum of 8.
        mMinLength = mMinLength == 0 ? f.size() : std::min(mMinLength, f.size());
        mMaxLength = std::max(mMaxLength, f.size());
    }
}

std::optional<Match> WordFormMatcher::find(std::u16string_view text, size_t from, size_t end) const {
    if (mFallback) return mFallback->find(text, from, end);
    if (mForms.empty()) return std::nullopt;
    end = std::min(end, text.size());
    size_t pos = from;
    size_t len = 0;
    // If from sits between two word characters, the search moves to the end of that word, so "and"
    // is not found inside "stand".
    if (pos > 0 && pos < text.size() && isWordChar(codePointBefore(text, pos, len)) &&
        isWordChar(codePointAt(text, pos, text.size(), len))) {
        pos = wordEnd(text, pos);  // a window starting inside a word does not see that word
    }
    while (pos < end) {
        if (!isWordChar(codePointAt(text, pos, text.size(), len))) {
            // Non-word code points are stepped over by their width in units, which codePointAt
            // reports through len.
            pos += len;
            continue;
        }
        size_t wEnd = wordEnd(text, pos);
        // A word that runs past the window ends the search, since every later word lies beyond the
        // window too.
        if (wEnd > end) break;
        size_t n = wEnd - pos;
        // The length range rules out most words before any per-form comparison is made.
        if (n >= mMinLength && n <= mMaxLength) {
            for (const Form& f : mForms) {
                if (f.text.size() != n) continue;
                size_t i = 0;
                while (i < n && foldUnit(text[pos + i]) == f.text[i]) ++i;
                if (i == n) {
                    Match m;
                    m.start = pos;
                    m.length = n;
                    m.formSlot = f.slots;
                    return m;
                }
            }
        }
        pos = wEnd;
    }
    return std::nullopt;
}

std::u16string WordFormMatcher::inflect(const WordFormLexicon& lexicon, std::u16string_view replacementWord,
                                        int slots) {
    std::u16string_view typed = trimBlanks(replacementWord);
    std::string word = asciiWord(typed);
    // A replacement that is not one ASCII word after trimming, or a slot mask that is zero or
    // negative, is returned exactly as typed.
    if (word.empty() || slots <= 0) return std::u16string(replacementWord);
    Lexeme lex = lexicon.lexemeOf(word);
    // The slots are tried in bit order, and the first set bit whose slot has a form wins. For
    // example, with bits 1 and 3 set and slot 1 empty, the first form of slot 3 is used.
    for (int s = 0; s < kSlotCount; ++s) {
        if (!(slots & (1 << s)) || lex.forms[s].empty()) continue;
        const std::string& form = lex.forms[s].front();
        // When the chosen form is the word itself, the typed text comes back untouched, blanks and
        // capitals included; otherwise the trimmed blanks are not put back.
        if (form == word) return std::u16string(replacementWord);
        // The typed word's capitals carry over: "Stand" -> "Stood", "STAND" -> "STOOD".
        std::u16string out = text::u16(form);
        // All-caps needs at least two units, so a single capital such as "A" only capitalises the
        // first letter of the form.
        bool allCaps = typed.size() > 1, firstCap = false;
        for (size_t i = 0; i < typed.size(); ++i) {
            bool upper = typed[i] >= u'A' && typed[i] <= u'Z';
            if (i == 0) firstCap = upper;
            if (!upper) allCaps = false;
        }
        if (allCaps) {
            for (auto& c : out) c = static_cast<char16_t>(c - u'a' + u'A');
        } else if (firstCap) {
            out[0] = static_cast<char16_t>(out[0] - u'a' + u'A');
        }
        return out;
    }
    return std::u16string(replacementWord);
}

std::u16string WordFormMatcher::replacement(std::u16string_view text, const Match& match,
                                            std::u16string_view replaceText) const {
    if (mFallback) return mFallback->replacement(text, match, replaceText);
    // Caret codes in the replacement are expanded before inflecting, so the lexicon sees the final
    // word. adaptCase then applies the found text's case on top.
    std::u16string expanded = expandReplacement(replaceText, text, match, false);
    return adaptCase(text.substr(match.start, match.length), inflect(mLexicon, expanded, match.formSlot));
}

}  // namespace tarnwick::word::find
