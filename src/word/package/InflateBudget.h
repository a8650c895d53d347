#pragma once
// How many decompressed bytes the open documents may hold: a bound per
// document, across its parts, and one for all documents in the process
// together, which parallel workers draw from and give back on close. A zip
// bomb that stays under the per-part bound would otherwise cost gigabytes
// per job, times the number of jobs.
#include <cstdint>
#include <string_view>

namespace tarnwick::word {

constexpr uint64_t kMaxInflatedPerDocument = 1ull << 30;
constexpr uint64_t kMaxInflatedPerProcess = 2ull << 30;

// Replaces both bounds (tests lower them to keep generated bombs small).
void setInflateLimits(uint64_t perDocument, uint64_t perProcess);
// Decompressed bytes drawn by all open documents together.
uint64_t inflatedBytesInHand();

// One document's share; gives back everything it drew when destroyed.
class InflateBudget {
public:
    InflateBudget() = default;
    ~InflateBudget();
    InflateBudget(const InflateBudget&) = delete;
    InflateBudget& operator=(const InflateBudget&) = delete;

    // Draws bytes for a part about to be inflated. Throws EngineError
    // (kErrOpenFailed) at once, never waits, when either bound would be passed.
    void draw(uint64_t bytes, std::string_view partName);

private:
    uint64_t mDrawn = 0;
};

}  // namespace tarnwick::word
