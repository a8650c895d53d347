/*
 * Enforces the decompression bounds with three process-wide atomics: the two limits and the total
 * drawn by all live budgets. Each InflateBudget keeps its own mDrawn, adds to the shared total in
 * draw only after both checks pass, and gives all of it back in its destructor.
 */
#include "word/package/InflateBudget.h"

#include <atomic>
#include <string>

#include "word/EngineError.h"

namespace tarnwick::word {
namespace {

std::atomic<uint64_t> gPerDocument{kMaxInflatedPerDocument};
std::atomic<uint64_t> gPerProcess{kMaxInflatedPerProcess};
// The sum of mDrawn over all live InflateBudget objects.
std::atomic<uint64_t> gInHand{0};

// Rounds down to whole MiB, so 1.5 MiB prints as "1 MiB".
std::string mebibytes(uint64_t bytes) {
    return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

// Affects only later draws; bytes already drawn stay counted.
void setInflateLimits(uint64_t perDocument, uint64_t perProcess) {
    gPerDocument = perDocument;
    gPerProcess = perProcess;
}

uint64_t inflatedBytesInHand() {
    return gInHand.load();
}

InflateBudget::~InflateBudget() {
    gInHand -= mDrawn;
}

void InflateBudget::draw(uint64_t bytes, std::string_view partName) {
    const uint64_t perDocument = gPerDocument.load();
    // Subtracting instead of adding keeps mDrawn + bytes from overflowing. The first test covers
    // mDrawn already above a bound that was lowered later. Example: with 1 GiB, 900 MiB drawn and
    // 200 MiB asked, 200 > 124, so it throws.
    if (mDrawn > perDocument || bytes > perDocument - mDrawn)
        throw EngineError(kErrOpenFailed, "The document is damaged or too large: with the part " +
                                              std::string(partName) + " its parts would inflate beyond " +
                                              mebibytes(perDocument) + " together.");
    const uint64_t perProcess = gPerProcess.load();
    uint64_t inHand = gInHand.load();
    // On failure compare_exchange_weak reloads inHand, and the bound is checked again against the
    // new total, so two racing documents cannot both pass on the same stale figure.
    do {
        // Waiting for other documents to close could wait for ever (they may be waiting too): fail instead.
        if (inHand > perProcess || bytes > perProcess - inHand)
            throw EngineError(kErrOpenFailed,
                              "The document could not be opened: with the documents open at the "
                              "same time it would need more than " +
                                  mebibytes(perProcess) + " of decompressed parts; run it again with fewer jobs.");
    } while (!gInHand.compare_exchange_weak(inHand, inHand + bytes));
    // Counted only after the shared total accepted the bytes; a throw leaves both totals
    // unchanged.
    mDrawn += bytes;
}

}  // namespace tarnwick::word
