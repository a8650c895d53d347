#pragma once
// "Find all word forms": every inflected form of the find word, replaced by
// the same form of the replacement word.
#include <memory>
#include <string>
#include <vector>

#include "word/find/Matcher.h"
#include "word/find/WordFormLexicon.h"

namespace tarnwick::word::find {

class WordFormMatcher : public Matcher {
public:
    // Throws EngineError (kErrLexicon) when the lexicon cannot be loaded.
    explicit WordFormMatcher(std::u16string_view findText);
    // With a given lexicon (tests).
    WordFormMatcher(std::u16string_view findText, const WordFormLexicon& lexicon);

    std::optional<Match> find(std::u16string_view text, size_t from, size_t end) const override;
    std::u16string replacement(std::u16string_view text, const Match& match,
                               std::u16string_view replaceText) const override;

    // The replacement word in the form of the slots a found form fills
    // (Match::formSlot): the first slot, in WordFormSlot order, for which the
    // replacement has a form; the replacement as typed when it has none.
    static std::u16string inflect(const WordFormLexicon& lexicon, std::u16string_view replacementWord, int slots);

private:
    struct Form {
        std::u16string text;  // lower case
        int slots;
    };
    const WordFormLexicon& mLexicon;
    std::vector<Form> mForms;
    size_t mMinLength = 0, mMaxLength = 0;
    // A find text that is not one word is searched as whole words, case ignored.
    std::unique_ptr<Matcher> mFallback;
};

}  // namespace tarnwick::word::find
