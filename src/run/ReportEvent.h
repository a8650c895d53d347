#pragma once
// One FileStatusChanged copied out of the engine while it is raised, so that
// a report can travel to another thread and be filed there.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Entries.h"
#include "run/ReplacementRecord.h"

namespace tarnwick {

struct ReportEvent {
    std::u16string path;
    bool failed = false;
    std::u16string reason;
    // The rows that found something (0-based position, counters); rows whose
    // counters are all 0 are left out, so a long run keeps little.
    std::vector<std::pair<size_t, clsCounts>> counts;
    // The engine's count of finished documents at the time of the report
    // (vCurFileCount), as one job would have given it.
    int32_t curFileCount = 0;
    // The document's replacements or occurrences, when the run lists them.
    DocumentRecords records;

    static ReportEvent capture(const std::u16string& path, bool failed, const std::u16string& reason,
                               const Entries& rows);
    // Puts the counters of the report back into rows (in the order they were
    // captured from), clearing those of the rows that found nothing.
    void restoreCounts(Entries& rows) const;
};

// True when any counter of the row found something.
bool anyFound(const clsCounts& c);

// A row's places with a count above 0, in the order the results list them,
// each with its label (" (Body) : ").
struct PlaceLine {
    std::u16string_view label;
    int32_t count = 0;
};
std::vector<PlaceLine> placeLinesOf(const clsCounts& c);

}  // namespace tarnwick
