#pragma once
// "Sounds like": words whose American Soundex keys equal those of the find
// text's words, whole words only, letter case ignored.
#include <array>
#include <string>
#include <vector>

#include "word/find/Matcher.h"

namespace tarnwick::word::find {

// The American Soundex key of a word ("Robert" -> "R163"): its first letter,
// then the consonant classes bfpv=1 cgjkqsxz=2 dt=3 l=4 mn=5 r=6, equal
// classes next to each other (or separated only by h or w) coded once,
// vowels dropped, padded with 0 to four characters. Accented letters count
// as their base letter; characters that are not letters are ignored. Empty
// when the word holds no letter a to z.
std::string soundexKey(std::u16string_view word);

class SoundsLikeMatcher : public Matcher {
public:
    explicit SoundsLikeMatcher(std::u16string_view findText);

    std::optional<Match> find(std::u16string_view text, size_t from, size_t end) const override;
    std::u16string replacement(std::u16string_view text, const Match& match,
                               std::u16string_view replaceText) const override;

private:
    struct Word {
        std::string key;        // Soundex key, or empty:
        std::u16string folded;  // a word without letters a-z matches only itself (case folded)
    };
    bool wordMatches(const Word& w, std::u16string_view candidate) const;

    std::vector<Word> mWords;
};

}  // namespace tarnwick::word::find
