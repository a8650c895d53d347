#pragma once
// The replacements a person approved in a preview, per document: a run that
// takes them makes a replacement only when it meets it exactly as the
// preview showed it (same row, place, number, found text, replacement and
// context on both sides), and refuses a document whose bytes are no longer
// those the preview read.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "run/ReplacementRecord.h"

namespace tarnwick {

struct ApprovedDocument {
    std::string sha256;  // of the file the preview read
    // By (row, place, n): the record as previewed and whether it is approved.
    std::map<std::tuple<uint32_t, uint8_t, uint32_t>, std::pair<ReplacementRecord, bool>> entries;

    void add(const ReplacementRecord& record, bool approved);
};

enum class Verdict {
    Make,         // previewed and approved
    Leave,        // previewed, not approved
    NotPreviewed  // the preview did not show it so
};

// Whether the run may make `met` in a document with these approvals.
Verdict verdictOn(const ApprovedDocument& document, const ReplacementRecord& met);

class Approval {
public:
    // The entry of the document at path (as the preview's report names it).
    ApprovedDocument& document(const std::u16string& path) { return mDocuments[path]; }
    // nullptr: the preview did not list the document, or it was left out.
    const ApprovedDocument* find(const std::u16string& path) const;
    size_t documentCount() const { return mDocuments.size(); }

    // A previewed document the person left out as a whole (unticked): the run
    // passes it over, telling why, instead of opening it.
    void leaveOut(const std::u16string& path);
    bool leftOut(const std::u16string& path) const { return mLeftOut.contains(path); }

private:
    std::unordered_map<std::u16string, ApprovedDocument> mDocuments;
    std::unordered_set<std::u16string> mLeftOut;
};

}  // namespace tarnwick
