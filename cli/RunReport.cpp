#include "RunReport.h"

#include <algorithm>

#include "base/JsonText.h"
#include "base/Utf.h"
#include "run/Places.h"

namespace tarnwick::cli {
namespace {

std::string utf8(std::u16string_view s) {
    return text::toUtf8(s);
}

}  // namespace

void RunReport::add(const ReportEvent& event) {
    auto [at, added] = mIndex.try_emplace(event.path, mDocuments.size());
    if (added) mDocuments.push_back(DocumentResult{event.path});
    DocumentResult* doc = &mDocuments[at->second];
    if (event.failed) {
        doc->failed = true;
        if (doc->reason.empty()) doc->reason = event.reason;
        return;
    }
    if (doc->changed) return;  // a document listed with its occurrences is never listed again
    if (event.counts.empty()) return;
    doc->changed = true;
    doc->counts = event.counts;
}

const std::u16string& RunReport::findOf(size_t row) const {
    static const std::u16string none;
    return row < mFind.size() ? mFind[row] : none;
}

int32_t RunReport::changedFileCount() const {
    int32_t n = 0;
    for (const auto& d : mDocuments) n += (!d.failed && d.changed) ? 1 : 0;
    return n;
}

int64_t RunReport::changeCount() const {
    int64_t n = 0;
    for (const auto& d : mDocuments) {
        if (d.failed || !d.changed) continue;
        for (const auto& [row, c] : d.counts) {
            for (const Place& place : kPlaces) n += std::max(0, c.*place.member);
        }
    }
    return n;
}

bool RunReport::anyFailed() const {
    for (const auto& d : mDocuments) {
        if (d.failed) return true;
    }
    return false;
}

std::string RunReport::text() const {
    std::string out;
    for (const auto& d : mDocuments) {
        if (d.failed || !d.changed) continue;
        out += utf8(d.path) + " - At least 1 occurrence(s) found \n";
        for (const auto& [row, c] : d.counts) {
            for (const PlaceLine& line : placeLinesOf(c))
                out += "\t" + utf8(findOf(row)) + utf8(line.label) + std::to_string(line.count) + "\n";
        }
    }
    for (const auto& d : mDocuments) {
        if (!d.failed && !d.changed) out += utf8(d.path) + " - No occurrence(s) found \n";
    }
    bool header = false;
    for (const auto& d : mDocuments) {
        if (!d.failed) continue;
        if (!header) out += "Failed documents:\n";
        header = true;
        out += utf8(d.path) + " - " + utf8(d.reason.empty() ? u"not processed" : d.reason) + "\n";
    }
    out += "Documents: " + std::to_string(totalFiles) + ", processed: " + std::to_string(processedCount) +
           (searchOnly ? ", with occurrences: " : ", changed: ") + std::to_string(changedFileCount()) +
           ", occurrences: " + std::to_string(changeCount()) + (interrupted ? " (interrupted)" : "") + "\n";
    return out;
}

std::string jsonString(std::u16string_view text) {
    return jsonQuoted(utf8(text));
}

std::string RunReport::json() const {
    std::string out = "{\"mode\": ";
    out += searchOnly ? "\"search\"" : "\"replace\"";
    out += ", \"totalFiles\": " + std::to_string(totalFiles);
    out += ", \"processedCount\": " + std::to_string(processedCount);
    out += ", \"changedFileCount\": " + std::to_string(changedFileCount());
    out += ", \"changeCount\": " + std::to_string(changeCount());
    out += ", \"documents\": [";
    bool firstDoc = true;
    for (const auto& d : mDocuments) {
        if (!firstDoc) out += ", ";
        firstDoc = false;
        out += "{\"path\": " + jsonString(d.path) + ", \"status\": ";
        out += d.failed ? "\"failed\"" : d.changed ? "\"changed\"" : "\"unchanged\"";
        if (d.failed) out += ", \"error\": " + jsonString(d.reason.empty() ? u"not processed" : d.reason);
        out += ", \"counts\": [";
        bool firstLine = true;
        if (!d.failed) {
            for (const auto& [row, c] : d.counts) {
                for (const Place& place : kPlaces) {
                    if (c.*place.member <= 0) continue;
                    if (!firstLine) out += ", ";
                    firstLine = false;
                    out += "{\"row\": " + std::to_string(row + 1) + ", \"find\": " + jsonString(findOf(row)) +
                           ", \"place\": \"" + std::string(place.jsonName) +
                           "\", \"count\": " + std::to_string(c.*place.member) + "}";
                }
            }
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace tarnwick::cli
