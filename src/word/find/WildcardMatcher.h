#pragma once
// Wildcard search: Word's pattern dialect compiled to an ICU regular
// expression that runs under a time limit and a stack limit.
#include <cstdint>
#include <memory>

#include "word/find/Matcher.h"

struct URegularExpression;

namespace tarnwick::word::find {

// The limits every wildcard search runs under: time in the regex engine's
// steps (roughly milliseconds), backtracking stack in bytes. Applies to
// matchers compiled afterwards; mainly for tests, which need short limits.
void setWildcardLimits(int32_t timeLimitSteps, int32_t stackLimitBytes);
int32_t wildcardTimeLimit();
int32_t wildcardStackLimit();

// The ICU regular expression for a Word wildcard pattern, and its number of
// groups. Throws EngineError (kErrBadPattern) for an ill-formed pattern.
std::u16string translateWildcards(std::u16string_view pattern, int& groupCount);

class WildcardMatcher : public Matcher {
public:
    explicit WildcardMatcher(std::u16string_view pattern);
    ~WildcardMatcher() override;

    std::optional<Match> find(std::u16string_view text, size_t from, size_t end) const override;
    std::u16string replacement(std::u16string_view text, const Match& match,
                               std::u16string_view replaceText) const override;

private:
    struct Close {
        void operator()(URegularExpression* re) const;
    };
    // The compiled pattern; each search works on a clone of it.
    std::unique_ptr<URegularExpression, Close> mPattern;
    std::u16string mPatternText;
    int mGroups = 0;
    int32_t mTimeLimit;
    int32_t mStackLimit;
};

}  // namespace tarnwick::word::find
