#pragma once
// Normal search: the find text taken literally after its ^ codes are expanded.
#include <memory>

#include "base/SharedText.h"
#include "word/find/CaretCodes.h"
#include "word/find/Matcher.h"

namespace tarnwick::word::find {

// True when the match [start, end) does not join a word character on either
// side to a word character of its own, i.e. it is not part of a longer word.
bool isWholeWordMatch(std::u16string_view text, size_t start, size_t end);

class NormalMatcher : public Matcher {
public:
    NormalMatcher(std::u16string_view findText, bool matchCase, bool wholeWord);
    // The same for a text held by SharedText: the workers of a run that
    // search for it share one compiled pattern, made by the first of them.
    static std::unique_ptr<NormalMatcher> sharing(const SharedText& findText, bool matchCase, bool wholeWord);

    std::optional<Match> find(std::u16string_view text, size_t from, size_t end) const override;
    std::u16string replacement(std::u16string_view text, const Match& match,
                               std::u16string_view replaceText) const override;
    // Whole-word tests read the one code point before a match.
    size_t contextBefore() const override { return 2; }
    // ... and only whether it is a word character.
    bool sameContextBefore(std::u16string_view a, std::u16string_view b) const override;
    bool matchesWholeFields() const override { return mField; }

private:
    // Length of the match of the elements from `elem` at `pos`, or npos.
    size_t matchAt(std::u16string_view text, size_t elem, size_t pos, size_t end) const;
    bool elementAccepts(const FindElement& e, char32_t c, size_t pos) const;
    // ^d: the next whole field (one that shows a result) starting in [from, end).
    std::optional<Match> findField(size_t from, size_t end) const;

    NormalMatcher(std::shared_ptr<const NormalPattern> pattern, bool matchCase, bool wholeWord);

    // Read only once made, so matchers on several threads may share it. The
    // runs of plain characters are folded when match case is off.
    std::shared_ptr<const NormalPattern> mShared;
    const NormalPattern& mPattern;
    bool mMatchCase;
    bool mWholeWord;
    // The find text is ^d: a match is one whole field, from its begin to its end.
    bool mField = false;
    // Fast candidate scan: the first element is one BMP character (folded
    // when match case is off).
    bool mFirstIsUnit = false;
    char16_t mFirstUnit = 0;
    // The few units that first character can be in the text (itself, or every
    // unit folding to it), looked for all at once; empty when there are too many.
    std::u16string mFirstUnits;
    // The folding table (foldUnitTable), fetched once: the scans fold unit by unit.
    const char16_t* mFold;
};

}  // namespace tarnwick::word::find
