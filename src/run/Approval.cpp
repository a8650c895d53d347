/*
 * Holds the approvals from a preview, keyed by document path, and judges each replacement a run
 * meets against them. find, document and leaveOut share one path map, and leaving a document out
 * also drops its approvals.
 */
#include "run/Approval.h"

namespace tarnwick {

void ApprovedDocument::add(const ReplacementRecord& record, bool approved) {
    // A second record with the same row, place and number replaces the first one along with its
    // approval.
    entries.insert_or_assign({record.row, record.place, record.n}, std::pair{record, approved});
}

Verdict verdictOn(const ApprovedDocument& document, const ReplacementRecord& met) {
    const auto entry = document.entries.find({met.row, met.place, met.n});
    if (entry == document.entries.end()) return Verdict::NotPreviewed;
    const ReplacementRecord& shown = entry->second.first;
    // Any difference in found text, replacement or context on either side counts as not previewed,
    // even when the person approved the entry.
    if (shown.found != met.found || shown.replacement != met.replacement || shown.before != met.before ||
        shown.after != met.after)
        return Verdict::NotPreviewed;
    return entry->second.second ? Verdict::Make : Verdict::Leave;
}

const ApprovedDocument* Approval::find(const std::u16string& path) const {
    const auto it = mDocuments.find(path);
    return it == mDocuments.end() ? nullptr : &it->second;
}

void Approval::leaveOut(const std::u16string& path) {
    mDocuments.erase(path);
    mLeftOut.insert(path);
}

}  // namespace tarnwick
