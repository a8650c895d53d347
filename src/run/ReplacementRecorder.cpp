/*
 * Keeps the records of one document as the engine meets its matches. startDocument resets the
 * state, at() sets the row and place, then replacing() or occurrence() is called for each match,
 * and take() hands the records on. Numbers run per (row, place) and keep counting past the listing
 * limit, so each listed record keeps the number it would have had without the limit. With
 * approvals, every replacement is recorded and judged, and only those judged Make are counted as
 * made.
 */
#include "run/ReplacementRecorder.h"

#include "run/ShownText.h"

namespace tarnwick {

// This also clears the digest, so setSha256 must come after this call.
void ReplacementRecorder::startDocument(const ApprovedDocument* approval, size_t listLimit) {
    mApproval = approval;
    mListLimit = listLimit;
    mRow = 0;
    mPlace = 0;
    mNumbers.clear();
    mMade = 0;
    mRecords = {};
}

ReplacementRecord ReplacementRecorder::recordOf(std::u16string_view text, size_t start, size_t end) {
    ReplacementRecord record;
    record.row = mRow;
    record.place = mPlace;
    // Row goes in the high bits and place in the low 8: row 3, place 2 gives key 770, and the
    // first match there gets n = 1.
    record.n = ++mNumbers[(static_cast<uint64_t>(mRow) << 8) | mPlace];
    record.before = contextBefore(text, start);
    record.found = shownText(text.substr(start, end - start));
    record.after = contextAfter(text, end);
    return record;
}

void ReplacementRecorder::keep(ReplacementRecord&& record) {
    if (mListLimit == 0 || mRecords.listed.size() < mListLimit)
        mRecords.listed.push_back(std::move(record));
    else
        ++mRecords.omitted;
}

bool ReplacementRecorder::full() {
    if (mListLimit == 0 || mRecords.listed.size() < mListLimit) return false;
    // Numbered still, so that the ones after it keep their numbers.
    ++mNumbers[(static_cast<uint64_t>(mRow) << 8) | mPlace];
    ++mRecords.omitted;
    return true;
}

bool ReplacementRecorder::replacing(std::u16string_view text, size_t start, size_t end,
                                    std::u16string_view replacement) {
    // Beyond the listed ones a replacement is only counted; its context is
    // never built. A run that takes approvals compares every one it meets.
    if (!mApproval && full()) {
        ++mMade;
        return true;
    }
    ReplacementRecord record = recordOf(text, start, end);
    record.replacement = shownText(replacement);
    if (mApproval) {
        switch (verdictOn(*mApproval, record)) {
            case Verdict::Make:
                break;
            case Verdict::Leave:
                return false;
            case Verdict::NotPreviewed:
                record.notPreviewed = true;
                keep(std::move(record));
                return false;
        }
    }
    // A replacement is counted as made even when keep only counts it as omitted.
    ++mMade;
    keep(std::move(record));
    return true;
}

void ReplacementRecorder::occurrence(std::u16string_view text, size_t start, size_t end) {
    if (full()) return;
    keep(recordOf(text, start, end));
}

DocumentRecords ReplacementRecorder::take() {
    DocumentRecords records = std::move(mRecords);
    mRecords = {};
    return records;
}

}  // namespace tarnwick
