#pragma once
// The records of the document in hand: each replacement the engine is about
// to make (or each occurrence a search counts), numbered within its row and
// place, with its context; and, for a run that takes a preview's approvals,
// the decision whether to make it.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "run/Approval.h"
#include "run/ReplacementRecord.h"
#include "word/Find.h"

namespace tarnwick {

class ReplacementRecorder : public word::ReplacementWatch {
public:
    // A new document: numbering starts again. approval: what the document's
    // preview approved (nullptr: every replacement is made). listLimit: the
    // most records kept, 0 for every one.
    void startDocument(const ApprovedDocument* approval, size_t listLimit = kMaxListedRecords);
    // The row and place the next replacements belong to.
    void at(size_t row, int place) {
        mRow = static_cast<uint32_t>(row);
        mPlace = static_cast<uint8_t>(place);
    }

    bool replacing(std::u16string_view text, size_t start, size_t end, std::u16string_view replacement) override;
    // An occurrence a search counted, [start, end) of text.
    void occurrence(std::u16string_view text, size_t start, size_t end);

    // Replacements made since the document started.
    int64_t made() const { return mMade; }
    // The document's records; the recorder is left empty.
    DocumentRecords take();
    void setSha256(std::string digest) { mRecords.sha256 = std::move(digest); }
    const std::string& sha256() const { return mRecords.sha256; }

private:
    ReplacementRecord recordOf(std::u16string_view text, size_t start, size_t end);
    void keep(ReplacementRecord&& record);
    // Whether the listed records are complete; if so the next one is numbered and counted as omitted.
    bool full();

    const ApprovedDocument* mApproval = nullptr;
    size_t mListLimit = kMaxListedRecords;
    uint32_t mRow = 0;
    uint8_t mPlace = 0;
    // The last number given per (row, place).
    std::unordered_map<uint64_t, uint32_t> mNumbers;
    int64_t mMade = 0;
    DocumentRecords mRecords;
};

}  // namespace tarnwick
