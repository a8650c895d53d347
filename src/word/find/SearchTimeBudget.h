#pragma once
// The time one document's searches may take together. A wildcard pattern
// that backtracks badly stays under the time limit of each find call and
// still takes minutes over a document with many places to try; the budget
// bounds the sum. Only time spent inside find calls counts, so a long list
// of quick rows over a document is never cut short by its length alone.
#include <chrono>
#include <string>

#include "word/EngineError.h"

namespace tarnwick::word::find {

// A search that was stopped by a limit (time, memory, the document's
// budget): the text was not searched, unlike a pattern that is ill-formed.
class SearchStoppedError : public EngineError {
public:
    using EngineError::EngineError;
};

constexpr std::chrono::milliseconds kDocumentSearchTime{30000};

// Replaces the time each document's searches get (tests lower it).
void setDocumentSearchTime(std::chrono::milliseconds time);

class SearchTimeBudget {
public:
    // Counts the time until it is destroyed against the budget.
    class Call {
    public:
        explicit Call(SearchTimeBudget& budget);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        SearchTimeBudget& mBudget;
    };

    // Starts a find call for the pattern; throws SearchStoppedError when the budget is spent.
    Call enter(const std::u16string& pattern);
    // True when the time spent, the current call included, has reached the budget.
    bool spent() const;
    [[noreturn]] void fail(const std::u16string& pattern) const;

private:
    using Clock = std::chrono::steady_clock;
    std::chrono::milliseconds limit() const;

    Clock::duration mSpent{0};
    Clock::time_point mEntered;
    int mDepth = 0;
    std::chrono::milliseconds mLimit{-1};  // taken from the setting on first use
};

}  // namespace tarnwick::word::find
