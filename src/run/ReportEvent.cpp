/*
 * Reads a row's counters through the place table, and copies the counters of a list's rows out and
 * back in. capture keeps the position and counters of the rows that found something, in list
 * order, and restoreCounts relies on that order when it walks the list again.
 */
#include "run/ReportEvent.h"

#include "run/Places.h"

namespace tarnwick {

bool anyFound(const clsCounts& c) {
    for (const Place& place : kPlaces)
        if (c.*place.member > 0) return true;
    return false;
}

std::vector<PlaceLine> placeLinesOf(const clsCounts& c) {
    std::vector<PlaceLine> lines;
    for (int i : kResultsOrder) {
        const Place& place = kPlaces[i];
        if (c.*place.member > 0) lines.push_back({place.label, c.*place.member});
    }
    return lines;
}

ReportEvent ReportEvent::capture(const std::u16string& path, bool failed, const std::u16string& reason,
                                 const Entries& rows) {
    ReportEvent event{path, failed, reason, {}, 0, {}};
    size_t row = 0;
    for (const auto& entry : rows) {
        const clsCounts& c = entry->counts();
        if (anyFound(c)) event.counts.emplace_back(row, c);
        ++row;
    }
    return event;
}

void ReportEvent::restoreCounts(Entries& rows) const {
    rows.clearAllCounters();
    size_t row = 0;
    auto next = counts.begin();
    for (const auto& entry : rows) {
        if (next == counts.end()) break;
        // Positions ascend as capture stored them, so one pass matches each pair to its row.
        if (next->first == row) {
            entry->counts() = next->second;
            ++next;
        }
        ++row;
    }
}

}  // namespace tarnwick
