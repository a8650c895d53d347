/*
 * Files each engine report event under its document's path and writes the filed results as a text
 * report or a JSON object. add() keeps one DocumentResult per path, in the order paths first
 * appear. It holds each document's first failure reason and its first non-empty counts. Listed
 * records go to a RecordSpool made on first use. Totals are computed from the filed documents when
 * a writer runs, so every event should be added before writing. Both writers send their output
 * through ChunkedOutput to a Sink in pieces of about 16 KiB, and text() and json() collect those
 * pieces into one string.
 */
#include "RunReport.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "ReportPathBytes.h"
#include "base/JsonText.h"
#include "base/Utf.h"
#include "run/NativePath.h"
#include "run/Places.h"

namespace tarnwick::cli {
namespace {

std::string utf8(std::u16string_view s) {
    return text::toUtf8(s);
}

// Gathers a report's pieces and hands them on a few kilobytes at a time,
// always through the same buffer.
class ChunkedOutput {
public:
    // mWrite refers to the caller's sink, so this object must not outlive it. The extra 1024 bytes
    // of capacity let the piece that crosses kChunk usually fit without a reallocation.
    explicit ChunkedOutput(const RunReport::Sink& write) : mWrite(write) { mBuffer.reserve(kChunk + 1024); }
    ChunkedOutput& operator+=(std::string_view piece) {
        mBuffer += piece;
        // A chunk handed to the sink can exceed kChunk by the size of the last piece, since the
        // check only runs after appending.
        if (mBuffer.size() >= kChunk) flush();
        return *this;
    }
    ChunkedOutput& operator+=(char c) { return *this += std::string_view(&c, 1); }
    // Twenty-four characters hold any 64-bit integer in decimal with its sign. to_chars writes no
    // terminator, so ptr minus digits is the length.
    template <typename Number>
    void number(Number n) {
        char digits[24];
        *this += std::string_view(digits, std::to_chars(digits, digits + sizeof digits, n).ptr - digits);
    }
    // Nothing flushes on destruction: each writer must call this last, or the final partial chunk
    // is never handed on.
    void flush() {
        if (mBuffer.empty()) return;
        mWrite(mBuffer);
        mBuffer.clear();
    }

private:
    static constexpr size_t kChunk = 16 * 1024;
    const RunReport::Sink& mWrite;
    std::string mBuffer;
};

// One record as the text report lists it under its document; an occurrence
// has no replacement (one that deletes has an empty one).
void recordLine(ChunkedOutput& out, const ReplacementRecord& r, bool occurrence) {
    out += "\trow ";
    // Rows are filed zero-based and printed one-based, so row 0 prints as "row 1".
    out.number(r.row + 1);
    out += ' ';
    out += placeName(r.place);
    out += " #";
    out.number(r.n);
    out += r.notPreviewed ? " (not previewed): \u2026" : ": \u2026";
    out += utf8(r.before);
    out += '[';
    out += utf8(r.found);
    // occurrence is the report's searchOnly flag. For row 2, n 5, found "cat" and replacement
    // "dog", this gives "\trow 3 <place> #5: …before[cat → dog]after…".
    if (!occurrence) {
        out += " \u2192 ";
        out += utf8(r.replacement);
    }
    out += ']';
    out += utf8(r.after);
    out += "\u2026\n";
}

// Gives one record the same fields as the text line, with strings quoted by jsonString. The
// "replacement" key is left out for a search-only report.
void recordJson(ChunkedOutput& out, const ReplacementRecord& r, bool occurrence) {
    out += "{\"row\": ";
    out.number(r.row + 1);
    out += ", \"place\": \"";
    out += placeName(r.place);
    out += "\", \"n\": ";
    out.number(r.n);
    out += ", \"before\": ";
    out += jsonString(r.before);
    out += ", \"found\": ";
    out += jsonString(r.found);
    if (!occurrence) {
        out += ", \"replacement\": ";
        out += jsonString(r.replacement);
    }
    out += ", \"after\": ";
    out += jsonString(r.after);
    out += '}';
}

// The text form lists all of a document's records in spool order, previewed or not. Records beyond
// the listed ones appear only as a count.
void recordLines(ChunkedOutput& out, const RunReport& report, const DocumentResult& d) {
    if (!report.listsRecords) return;
    for (const ReplacementRecord& r : report.recordsOf(d)) recordLine(out, r, report.searchOnly);
    if (d.recordsOmitted > 0) {
        out += "\t\u2026 ";
        out.number(d.recordsOmitted);
        out += " more not listed\n";
    }
}

void recordsJson(ChunkedOutput& out, const RunReport& report, const DocumentResult& d) {
    // A failed document gets no digest or records in JSON, even if an earlier event gave it some.
    if (!report.listsRecords || d.failed) return;
    if (!d.sha256.empty()) {
        out += ", \"sha256\": \"";
        out += d.sha256;
        out += '"';
    }
    // Read from the spool once, then filtered once for each array below.
    const std::vector<ReplacementRecord> records = report.recordsOf(d);
    const std::string_view listed = report.searchOnly ? "occurrences" : "replacements";
    // The first pass writes the previewed records under "replacements" or "occurrences". Only an
    // approving run makes a second pass, writing the rest under "notPreviewed".
    for (const bool notPreviewed : {false, true}) {
        if (notPreviewed && !report.approving) break;
        out += ", \"";
        out += notPreviewed ? std::string_view("notPreviewed") : listed;
        out += "\": [";
        bool first = true;
        for (const ReplacementRecord& r : records) {
            if (r.notPreviewed != notPreviewed) continue;
            if (!first) out += ", ";
            first = false;
            recordJson(out, r, report.searchOnly);
        }
        out += ']';
    }
    if (d.recordsOmitted > 0) {
        out += ", \"";
        out += listed;
        // Makes the key "replacementsOmitted" or "occurrencesOmitted".
        out += "Omitted\": ";
        out.number(d.recordsOmitted);
    }
}

// Runs either writer with a sink that appends every piece to one string.
std::string whole(void (RunReport::*write)(const RunReport::Sink&) const, const RunReport& report) {
    std::string out;
    (report.*write)([&out](std::string_view piece) { out += piece; });
    return out;
}

}  // namespace

void RunReport::add(const ReportEvent& event) {
    // A path's first event gives it the next position in mDocuments. Later events for the same
    // path find that position through mIndex.
    auto [at, added] = mIndex.try_emplace(event.path, mDocuments.size());
    if (added) mDocuments.push_back(DocumentResult{event.path});
    // The pointer is taken only after push_back, which may have moved the vector's elements.
    DocumentResult* doc = &mDocuments[at->second];
    if (event.failed) {
        doc->failed = true;
        // Only the first reason is kept. A document is never unmarked as failed, and a failed
        // event returns before any records or counts are filed.
        if (doc->reason.empty()) doc->reason = event.reason;
        return;
    }
    // The records come with the document's first report, whatever its counts.
    if (!event.records.sha256.empty() && doc->sha256.empty()) doc->sha256 = event.records.sha256;
    // Records are spooled once per document: only while it has none yet (count 0).
    if (!event.records.listed.empty() && doc->records.count == 0) {
        if (!mSpool) mSpool = std::make_shared<RecordSpool>();
        doc->records = mSpool->append(event.records.listed);
        doc->recordsOmitted = event.records.omitted;
    }
    if (doc->changed) return;  // a document listed with its occurrences is never listed again
    // An event with empty counts leaves the document unchanged. The first non-empty counts mark it
    // changed, and later counts are ignored.
    if (event.counts.empty()) return;
    doc->changed = true;
    doc->counts = event.counts;
}

std::vector<ReplacementRecord> RunReport::recordsOf(const DocumentResult& document) const {
    // No spool means no document has listed any records.
    if (!mSpool || document.failed) return {};
    return mSpool->read(document.records);
}

const std::u16string& RunReport::findOf(size_t row) const {
    // A row beyond the find texts gets an empty string, which lives for the whole program.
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
            // Adds every place's count of every filed row, with negative counts taken as zero: a
            // row with 3 in one place and -1 in another adds 3.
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

// Makes three passes over the documents, each keeping first-event order: changed ones with their
// per-place lines, then unchanged ones, then failed ones. The summary line comes last.
void RunReport::writeText(const Sink& write) const {
    ChunkedOutput out(write);
    for (const auto& d : mDocuments) {
        if (d.failed || !d.changed) continue;
        out += utf8(d.path);
        out += " - At least 1 occurrence(s) found \n";
        for (const auto& [row, c] : d.counts) {
            // Each row's find text is converted once and reused on all of its place lines.
            const std::string find = utf8(findOf(row));
            for (const PlaceLine& line : placeLinesOf(c)) {
                out += '\t';
                out += find;
                out += utf8(line.label);
                out.number(line.count);
                out += '\n';
            }
        }
        recordLines(out, *this, d);
    }
    for (const auto& d : mDocuments) {
        if (d.failed || d.changed) continue;
        out += utf8(d.path);
        out += " - No occurrence(s) found \n";
        recordLines(out, *this, d);
    }
    bool header = false;
    for (const auto& d : mDocuments) {
        if (!d.failed) continue;
        // The heading is written only before the first failed document, and not at all when none
        // failed.
        if (!header) out += "Failed documents:\n";
        header = true;
        out += utf8(d.path);
        out += " - ";
        out += utf8(d.reason.empty() ? u"not processed" : d.reason);
        out += '\n';
    }
    out += "Documents: ";
    out.number(totalFiles);
    out += ", processed: ";
    out.number(processedCount);
    // The label depends on the mode: search-only takes precedence over preview.
    out += searchOnly ? ", with occurrences: " : preview ? ", to change: " : ", changed: ";
    out.number(changedFileCount());
    out += ", occurrences: ";
    out.number(changeCount());
    if (preview) out += " (preview: nothing was saved)";
    out += interrupted ? " (interrupted)\n" : "\n";
    // The undo hint appears only when the run kept a journal id.
    if (!run.empty()) {
        out += "To undo this run: tarnwick-cli --undo ";
        out += run;
        out += '\n';
    }
    out.flush();
}

std::string RunReport::text() const {
    return whole(&RunReport::writeText, *this);
}

std::string RunReport::json() const {
    return whole(&RunReport::writeJson, *this);
}

std::string jsonString(std::u16string_view text) {
    return jsonQuoted(utf8(text));
}

// Writes a single JSON object followed by a newline. It holds the mode, a preview's two digests,
// the run id, the totals, and one object per document in first-event order.
void RunReport::writeJson(const Sink& write) const {
    // Written after the workers have ended, so the whole of it adds to the
    // run: each row's find text is quoted once rather than on every line
    // that names it.
    std::vector<std::string> finds;
    finds.reserve(mFind.size());
    for (const auto& find : mFind) finds.push_back(jsonString(find));
    const std::string noFind = jsonString(u"");
    ChunkedOutput out(write);
    out += "{\"mode\": ";
    // The mode is chosen in this order: search, then preview, then approve, then replace.
    out += searchOnly ? "\"search\"" : preview ? "\"preview\"" : approving ? "\"approve\"" : "\"replace\"";
    if (preview) {
        out += ", \"list\": \"";
        out += listDigest;
        out += "\", \"options\": \"";
        out += optionsDigest;
        out += '"';
    }
    if (!run.empty()) {
        out += ", \"run\": ";
        out += jsonQuoted(run);
    }
    out += ", \"totalFiles\": ";
    out.number(totalFiles);
    out += ", \"processedCount\": ";
    out.number(processedCount);
    out += ", \"changedFileCount\": ";
    out.number(changedFileCount());
    out += ", \"changeCount\": ";
    out.number(changeCount());
    out += ", \"documents\": [";
    bool firstDoc = true;
    for (const auto& d : mDocuments) {
        if (!firstDoc) out += ", ";
        firstDoc = false;
        out += "{\"path\": ";
        out += jsonString(d.path);
        // A path that holds bytes which are not valid UTF-8 also gets its native bytes, as text
        // made by bytesAsText.
        if (hasNonUtf8Bytes(d.path)) {
            out += ", \"pathBytes\": ";
            out += jsonQuoted(bytesAsText(textToNativeBytes(d.path)));
        }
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
                    // Only positive counts become entries, so a row whose counts are all zero adds
                    // nothing to the array.
                    if (c.*place.member <= 0) continue;
                    if (!firstLine) out += ", ";
                    firstLine = false;
                    out += "{\"row\": ";
                    out.number(row + 1);
                    out += ", \"find\": ";
                    // A row with no find text is quoted as the empty string.
                    out += row < finds.size() ? finds[row] : noFind;
                    out += ", \"place\": \"";
                    out += place.jsonName;
                    out += "\", \"count\": ";
                    out.number(c.*place.member);
                    out += '}';
                }
            }
        }
        out += ']';
        recordsJson(out, *this, d);
        out += '}';
    }
    out += "]}\n";
    out.flush();
}

}  // namespace tarnwick::cli
