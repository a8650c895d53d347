/*
 * Finds words by sound. The constructor expands the find text, splits it into words and stores
 * each word's Soundex key, or its case-folded text when the word has no letter a to z. find moves
 * through the text from word start to word start. It tests the word there against the first stored
 * word and then the following words against the rest, with phrase blanks between them. soundexKey
 * reduces each character to a base letter through ICU's NFD decomposition and codes it with
 * soundexClass. replacement passes the expanded replace text through adaptCase with the matched
 * text.
 */
#include "word/find/SoundsLikeMatcher.h"

#include <unicode/normalizer2.h>

#include "word/find/CaretCodes.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::find {

namespace {

// The letter a-z a code point stands for (accents removed), or 0.
char baseLetter(char32_t c) {
    // Case is folded first, so 'R' and 'r' give the same letter.
    c = foldCase(c);
    if (c >= u'a' && c <= u'z') return static_cast<char>(c);
    // Code points below U+00C0 that are not a to z give 0 without asking ICU.
    if (c < 0xC0) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return 0;
    icu::UnicodeString decomposition;
    // A character with no decomposition gives 0. For example, 'ø' gives 0, while 'é' decomposes to
    // 'e' plus a combining accent and gives 'e'.
    if (!nfd->getDecomposition(static_cast<UChar32>(c), decomposition) || decomposition.isEmpty()) return 0;
    char32_t first = foldCase(static_cast<char32_t>(decomposition.char32At(0)));
    return (first >= u'a' && first <= u'z') ? static_cast<char>(first) : 0;
}

char soundexClass(char letter) {
    //                         abcdefghijklmnopqrstuvwxyz
    static const char kCodes[] = "01230120022455012623010202";
    // Precondition: letter is a to z, which is all baseLetter returns when it is not 0.
    return kCodes[letter - 'a'];
}

}  // namespace

std::string soundexKey(std::u16string_view word) {
    std::string key;
    char prev = 0;
    // The scan stops once the key has four characters, so the rest of a long word is not read.
    for (size_t i = 0; i < word.size() && key.size() < 4;) {
        size_t len = 0;
        char letter = baseLetter(codePointAt(word, i, word.size(), len));
        i += len;
        // Characters that are not letters are skipped without touching prev, so they neither
        // separate nor join classes.
        if (!letter) continue;
        char code = soundexClass(letter);
        // The first letter is kept as a capital, and its class becomes prev, so a following letter
        // of the same class is not coded again.
        if (key.empty()) {
            key.push_back(static_cast<char>(letter - 'a' + 'A'));
            prev = code;
            continue;
        }
        // h and w leave prev unchanged. In "Ashcraft", s and c share a class across the h, so the
        // key is A261.
        if (letter == 'h' || letter == 'w') continue;  // they do not separate equal classes
        if (code == '0') {
            prev = 0;  // a vowel separates equal classes
            continue;
        }
        // Traced for "Robert": R, then o clears prev, b gives 1, e clears, r gives 6 and t gives
        // 3, so the key is R163.
        if (code != prev) key.push_back(code);
        prev = code;
    }
    // Short keys are padded with '0', so "Lee" gives "L000". A word without letters keeps an empty
    // key.
    if (!key.empty()) key.resize(4, '0');
    return key;
}

SoundsLikeMatcher::SoundsLikeMatcher(std::u16string_view findText) {
    // The find text's ^ codes are expanded first ("^t" between words is a blank).
    std::u16string expanded;
    for (const FindElement& e : parseNormalFind(findText)) {
        // Elements that are not plain characters become a space, so they separate words.
        appendCodePoint(expanded, e.kind == FindElement::Char ? e.cp : u' ');
    }
    for (size_t pos = 0; pos < expanded.size();) {
        size_t len = 0;
        if (!isWordChar(codePointAt(expanded, pos, expanded.size(), len))) {
            pos += len;
            continue;
        }
        size_t end = wordEnd(expanded, pos);
        std::u16string_view w = std::u16string_view(expanded).substr(pos, end - pos);
        Word word{soundexKey(w), {}};
        // A word with no letter a to z, such as "42", matches only text that folds to the same
        // units.
        if (word.key.empty()) word.folded = foldText(w);
        mWords.push_back(std::move(word));
        pos = end;
    }
}

bool SoundsLikeMatcher::wordMatches(const Word& w, std::u16string_view candidate) const {
    if (!w.key.empty()) return soundexKey(candidate) == w.key;
    // Folding keeps the UTF-16 length, so a different length can be rejected before anything is
    // folded.
    if (candidate.size() != w.folded.size()) return false;
    return foldText(candidate) == w.folded;
}

std::optional<Match> SoundsLikeMatcher::find(std::u16string_view text, size_t from, size_t end) const {
    // A find text with no words never matches.
    if (mWords.empty()) return std::nullopt;
    end = std::min(end, text.size());
    size_t pos = from;
    // A window that starts inside a word does not see that word.
    size_t len = 0;
    // Both sides of pos are word characters, so pos lies inside a word. The scan starts after that
    // word rather than at a fragment of it.
    if (pos > 0 && pos < text.size() && isWordChar(codePointBefore(text, pos, len)) &&
        isWordChar(codePointAt(text, pos, text.size(), len))) {
        pos = wordEnd(text, pos);
    }
    while (pos < end) {
        if (!isWordChar(codePointAt(text, pos, text.size(), len))) {
            pos += len;
            continue;
        }
        size_t first = pos;
        size_t firstEnd = wordEnd(text, pos);
        // The word runs past the window's end. Every later word starts even further on, so the
        // search stops.
        if (firstEnd > end) break;
        if (wordMatches(mWords[0], text.substr(first, firstEnd - first))) {
            size_t at = firstEnd;
            bool ok = true;
            for (size_t k = 1; k < mWords.size() && ok; ++k) {
                size_t gap = at;
                while (gap < end && isPhraseBlank(text[gap])) ++gap;
                size_t wEnd = gap > at ? wordEnd(text, gap) : gap;
                // The next word must be non-empty and end within the window. For example, the find
                // text "Rupert" matches "Robert" because both keys are R163.
                ok = gap > at && wEnd > gap && wEnd <= end && wordMatches(mWords[k], text.substr(gap, wEnd - gap));
                at = wEnd;
            }
            if (ok) {
                Match m;
                m.start = first;
                m.length = at - first;
                return m;
            }
        }
        // A failed match resumes at the end of the first word, since matches start only at word
        // starts.
        pos = firstEnd;
    }
    return std::nullopt;
}

std::u16string SoundsLikeMatcher::replacement(std::u16string_view text, const Match& match,
                                              std::u16string_view replaceText) const {
    // The match is never empty, since it spans at least one whole word.
    return adaptCase(text.substr(match.start, match.length), expandReplacement(replaceText, text, match, false));
}

}  // namespace tarnwick::word::find
