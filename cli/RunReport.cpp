#include "RunReport.h"

#include <algorithm>
#include <charconv>
#include <vector>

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
    // Written after the workers have ended, so the whole of it adds to the
    // run: pieces are appended in place, and each row's find text is quoted
    // once rather than on every line that names it.
    std::vector<std::string> finds;
    finds.reserve(mFind.size());
    for (const auto& find : mFind) finds.push_back(jsonString(find));
    const std::string noFind = jsonString(u"");
    std::string out;
    out.reserve(256 + mDocuments.size() * 200);
    auto number = [&out](auto n) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    out += "{\"mode\": ";
    out += searchOnly ? "\"search\"" : "\"replace\"";
    out += ", \"totalFiles\": ";
    number(totalFiles);
    out += ", \"processedCount\": ";
    number(processedCount);
    out += ", \"changedFileCount\": ";
    number(changedFileCount());
    out += ", \"changeCount\": ";
    number(changeCount());
    out += ", \"documents\": [";
    bool firstDoc = true;
    for (const auto& d : mDocuments) {
        if (!firstDoc) out += ", ";
        firstDoc = false;
        out += "{\"path\": ";
        out += jsonString(d.path);
        out += ", \"status\": ";
        out += d.failed ? "\"failed\"" : d.changed ? "\"changed\"" : "\"unchanged\"";
        if (d.failed) {
            out += ", \"error\": ";
            out += jsonString(d.reason.empty() ? u"not processed" : d.reason);
        }
        out += ", \"counts\": [";
        bool firstLine = true;
        if (!d.failed) {
            for (const auto& [row, c] : d.counts) {
                for (const Place& place : kPlaces) {
                    if (c.*place.member <= 0) continue;
                    if (!firstLine) out += ", ";
                    firstLine = false;
                    out += "{\"row\": ";
                    number(row + 1);
                    out += ", \"find\": ";
                    out += row < finds.size() ? finds[row] : noFind;
                    out += ", \"place\": \"";
                    out += place.jsonName;
                    out += "\", \"count\": ";
                    number(c.*place.member);
                    out += '}';
                }
            }
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

}  // namespace tarnwick::cli
