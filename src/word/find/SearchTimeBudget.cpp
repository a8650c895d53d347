/*
 * Bounds the total time one document's searches may take: Call objects time each outermost find
 * call and add it to mSpent. spent() adds the running call's time, so a check in the middle of a
 * match sees it. The limit comes from the process-wide setting until the first enter() fixes it
 * for that budget.
 */
#include "word/find/SearchTimeBudget.h"

#include <atomic>

#include "base/Utf.h"

namespace tarnwick::word::find {
namespace {

// Holds the count in milliseconds, starting at 30 000, so any thread can read or replace it
// without a lock.
std::atomic<std::chrono::milliseconds::rep> gDocumentSearchTime{kDocumentSearchTime.count()};

}  // namespace

void setDocumentSearchTime(std::chrono::milliseconds time) {
    gDocumentSearchTime = time.count();
}

SearchTimeBudget::Call::Call(SearchTimeBudget& budget) : mBudget(budget) {
    // Only the outermost Call records the start time, so nested calls are not counted twice.
    if (mBudget.mDepth++ == 0) mBudget.mEntered = Clock::now();
}

SearchTimeBudget::Call::~Call() {
    // The time is added once, when the outermost Call ends.
    if (--mBudget.mDepth == 0) mBudget.mSpent += Clock::now() - mBudget.mEntered;
}

std::chrono::milliseconds SearchTimeBudget::limit() const {
    // A negative mLimit means unset, so the current global setting applies.
    return mLimit.count() >= 0 ? mLimit : std::chrono::milliseconds(gDocumentSearchTime.load());
}

SearchTimeBudget::Call SearchTimeBudget::enter(const std::u16string& pattern) {
    // The limit is fixed on first entry, so later changes to the setting do not change this
    // budget.
    if (mLimit.count() < 0) mLimit = limit();
    if (spent()) fail(pattern);
    // Call cannot be copied; returning it by value relies on guaranteed copy elision.
    return Call(*this);
}

bool SearchTimeBudget::spent() const {
    Clock::duration total = mSpent;
    if (mDepth > 0) total += Clock::now() - mEntered;
    return total >= limit();
}

void SearchTimeBudget::fail(const std::u16string& pattern) const {
    // The limit is rounded up to whole seconds: 1500 ms shows as 2 s and 30000 ms as 30 s.
    throw SearchStoppedError(kErrBadPattern, "The search for \"" + text::toUtf8(pattern) +
                                                 "\" ran past the time limit of the document (" +
                                                 std::to_string((limit().count() + 999) / 1000) + " s)");
}

}  // namespace tarnwick::word::find
