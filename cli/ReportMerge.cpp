/*
 * Reads the --json reports of several slices into one MergeState, checks that they agree, and
 * builds the RunReport of the whole job. ReportReader handles one file at a time: it validates the
 * file's totals, each document's status and counts, and, for a search, the listed occurrences. All
 * readers share one state, so the mode, each row's find text and the document paths are compared
 * across files. mergeReports then orders the documents by their position in the path list when one
 * is given, and otherwise by walk order, and adds them to the report in that order.
 */
#include "ReportMerge.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <unordered_map>

#include "JsonValue.h"
#include "RecordJson.h"
#include "ReportPathBytes.h"
#include "base/Utf.h"
#include "run/NativePath.h"
#include "run/Places.h"

namespace tarnwick::cli {
namespace {

using Kind = JsonValue::Kind;

// A report of about a million documents; a larger file is not a report of
// this program's, and parsing it whole would take many times its size.
constexpr uintmax_t kMaxReportBytes = 256u << 20;
// More rows than any list holds: a row number past it names no row, and
// would make the merge allocate a slot for every row up to it.
constexpr int64_t kMaxListRows = 1'000'000;

// Splits on '/' and drops empty parts, so "a//b/" gives {"a", "b"}, and a leading slash adds no
// empty first part.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    while (from <= path.size()) {
        size_t end = path.find('/', from);
        if (end == std::string_view::npos) end = path.size();
        if (end > from) parts.push_back(path.substr(from, end - from));
        from = end + 1;
    }
    return parts;
}

// One document of a report, with what decides its place in the merged one.
struct MergedDocument {
    std::string path;  // the bytes of the name (its UTF-8 text when it is UTF-8)
    // The maximum means the document is not in the path list, or that there is no list, so it
    // sorts after every listed document.
    size_t listPosition = std::numeric_limits<size_t>::max();
    ReportEvent event;
};

struct MergeState {
    std::string mode;
    int64_t totalFiles = 0;
    int64_t processedCount = 0;
    std::vector<std::u16string> findTexts;  // by row, from 0
    std::vector<MergedDocument> documents;
    // Whether the reports list each document's occurrences (a search's do).
    bool listsRecords = false;
    // The path's bytes -> the report that holds it.
    std::unordered_map<std::string, std::string> reportOf;
};

class ReportReader {
public:
    ReportReader(const std::string& file, MergeState& state, std::string& error)
        : mFile(file), mState(state), mError(error) {}

    bool read() {
        std::ifstream in(mFile, std::ios::binary);
        if (!in) return fail("cannot be read");
        // Read in pieces up to the bound, so a FIFO or a file that grows
        // cannot make the read endless either.
        std::string text;
        char piece[1 << 16];
        // The condition also takes the last, short piece: read reports failure on it, but gcount
        // still gives the bytes it did read.
        while (in.read(piece, sizeof piece) || in.gcount() > 0) {
            text.append(piece, size_t(in.gcount()));
            if (text.size() > kMaxReportBytes)
                return fail("is larger than " + std::to_string(kMaxReportBytes >> 20) + " MB: not a run's report");
        }
        // Only bad() marks a read error. The eof and fail states left by the final short piece are
        // expected.
        if (in.bad()) return fail("cannot be read");
        std::string parseError;
        const auto root = parseJson(text, parseError);
        if (!root) return fail("is not JSON (" + parseError + ")");
        return readReport(*root);
    }

private:
    bool fail(const std::string& what) {
        mError = "the report " + mFile + " " + what;
        return false;
    }
    // Checks a lower bound only: row and count pass a least of 1, and every other count passes 0.
    bool count(const JsonValue& object, const char* name, int64_t& value, int64_t least = 0) {
        const JsonValue* v = object.member(name);
        if (!v || v->kind != Kind::Number || v->number < least)
            return fail(std::string("has no valid \"") + name + "\"");
        value = v->number;
        return true;
    }
    // The pointer goes into the parsed tree, which lives in read until readReport returns, and is
    // used only while the reader checks the file.
    bool string(const JsonValue& object, const char* name, const std::string*& value) {
        const JsonValue* v = object.member(name);
        if (!v || v->kind != Kind::String) return fail(std::string("has no valid \"") + name + "\"");
        value = &v->text;
        return true;
    }

    bool readReport(const JsonValue& root) {
        if (root.kind != Kind::Object) return fail("is not a run's report");
        const std::string* mode = nullptr;
        int64_t total = 0, processed = 0, changedFiles = 0, changes = 0;
        if (!string(root, "mode", mode) || !count(root, "totalFiles", total) ||
            !count(root, "processedCount", processed) || !count(root, "changedFileCount", changedFiles) ||
            !count(root, "changeCount", changes))
            return false;
        if (*mode != "search" && *mode != "replace") return fail("has an unknown mode");
        // The first report read sets the mode, and every later one must match it.
        if (!mState.mode.empty() && mState.mode != *mode)
            return fail("comes from a " + *mode + " run, the others from a " + mState.mode + " run");
        mState.mode = *mode;
        const JsonValue* documents = root.member("documents");
        if (!documents || documents->kind != Kind::Array) return fail("has no valid \"documents\"");
        // Summed from the documents themselves and compared below with the totals that the report
        // states.
        int64_t changedSeen = 0, changesSeen = 0;
        for (const JsonValue& document : documents->items) {
            if (!readDocument(document, changedSeen, changesSeen)) return false;
        }
        // The totals follow from the documents; a report where they do not
        // was cut or edited, and its documents cannot be trusted either.
        if (changedSeen != changedFiles || changesSeen != changes || processed > total || changedFiles > processed)
            return fail("has totals that its documents do not add up to");
        // Adds this report to the totals of the earlier ones and refuses an int64 overflow here.
        // The int32 limit of a run is checked once all files are read.
        if (__builtin_add_overflow(mState.totalFiles, total, &mState.totalFiles) ||
            __builtin_add_overflow(mState.processedCount, processed, &mState.processedCount))
            return fail("counts more documents than a run can");
        return true;
    }

    bool readDocument(const JsonValue& document, int64_t& changedSeen, int64_t& changesSeen) {
        if (document.kind != Kind::Object) return fail("has a document that is not an object");
        const std::string *path = nullptr, *status = nullptr;
        if (!string(document, "path", path) || !string(document, "status", status)) return false;
        // The path's UTF-8 text is the key for ordering and for duplicates unless pathBytes
        // replaces it.
        MergedDocument merged{*path, std::numeric_limits<size_t>::max(), {}};
        merged.event.path = text::fromUtf8(*path);
        // A name that is not UTF-8 comes with its bytes, which tell it from
        // a neighbour that displays alike.
        std::string bytes = *path;
        // pathBytes, when present, replaces both the displayed path and the key. Malformed escaped
        // text fails the whole report.
        if (const JsonValue* raw = document.member("pathBytes")) {
            if (raw->kind != Kind::String || !bytesOfEscapedText(raw->text, bytes))
                return fail("has no valid \"pathBytes\"");
            merged.event.path = nativeBytesToText(bytes);
            merged.path = bytes;
        }
        // A failed document must carry an error text and no counts, and its occurrences are not
        // read.
        if (*status == "failed") {
            const std::string* reason = nullptr;
            if (!string(document, "error", reason)) return false;
            merged.event.failed = true;
            merged.event.reason = text::fromUtf8(*reason);
        } else if (*status != "changed" && *status != "unchanged") {
            return fail("has a document with an unknown status");
        }
        const JsonValue* counts = document.member("counts");
        if (!counts || counts->kind != Kind::Array) return fail("has no valid \"counts\"");
        for (const JsonValue& line : counts->items) {
            if (!readCount(line, merged.event)) return false;
            // readCount has already required count to be a number of at least 1, so the member
            // exists here.
            changesSeen += line.member("count")->number;
        }
        // The status must be "changed" exactly when there are counts, and a failed document must
        // have none: "unchanged" with one count line fails, and so does "changed" with none.
        if ((*status == "changed") != !merged.event.counts.empty() || (merged.event.failed && !counts->items.empty()))
            return fail("has a document whose status does not match its counts");
        if (*status == "changed") ++changedSeen;
        if (!merged.event.failed && !readRecords(document, merged.event.records)) return false;
        // The same bytes in two reports, or twice in one, mean the files are not disjoint slices
        // of one job. The message names the file that listed the path first.
        const auto [other, added] = mState.reportOf.try_emplace(bytes, mFile);
        if (!added) return fail("lists " + *path + " which " + other->second + " lists too: not slices of one job");
        mState.documents.push_back(std::move(merged));
        return true;
    }

    // A search's occurrences with their context, as its run listed them.
    bool readRecords(const JsonValue& document, DocumentRecords& records) {
        // The mode is already set from this report's root, so a replace report keeps its records
        // empty.
        if (mState.mode != "search") return true;
        if (const JsonValue* sha256 = document.member("sha256")) {
            if (sha256->kind != Kind::String) return fail("has no valid \"sha256\"");
            records.sha256 = sha256->text;
        }
        // occurrencesOmitted is optional, but when it is present it must be a count of at least 0.
        if (document.member("occurrencesOmitted") && !count(document, "occurrencesOmitted", records.omitted))
            return false;
        const JsonValue* occurrences = document.member("occurrences");
        if (!occurrences) return true;
        if (occurrences->kind != Kind::Array) return fail("has no valid \"occurrences\"");
        // Any report with an occurrences array marks the whole merge as listing records.
        mState.listsRecords = true;
        records.listed.reserve(occurrences->items.size());
        for (const JsonValue& item : occurrences->items) {
            auto record = recordFromJson(item, false);
            if (!record) return fail("has an occurrence without a valid row, place, n or texts");
            records.listed.push_back(std::move(*record));
        }
        return true;
    }

    bool readCount(const JsonValue& line, ReportEvent& event) {
        if (line.kind != Kind::Object) return fail("has a count that is not an object");
        int64_t row = 0, n = 0;
        const std::string *find = nullptr, *placeName = nullptr;
        if (!count(line, "row", row, 1) || !count(line, "count", n, 1) || !string(line, "find", find) ||
            !string(line, "place", placeName))
            return false;
        // The merged counts are kept as int32, so a larger count is refused rather than cut.
        if (n > std::numeric_limits<int32_t>::max()) return fail("has a count out of range");
        // The row index sizes findTexts, so this bound keeps a row of 1000000 or less from
        // allocating more slots than a list could need.
        if (row > kMaxListRows) return fail("has a row number that names no row of a list");
        const auto place = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                        [&](const Place& p) { return p.jsonName == *placeName; });
        if (place == std::end(kPlaces)) return fail("has an unknown place \"" + *placeName + "\"");
        const size_t index = static_cast<size_t>(row - 1);
        const std::u16string findText = text::fromUtf8(*find);
        // findTexts grows to the highest row seen. An empty slot takes the text of the first
        // report to count that row, and later reports must give the same text.
        if (index >= mState.findTexts.size()) mState.findTexts.resize(index + 1);
        std::u16string& known = mState.findTexts[index];
        if (known.empty()) {
            known = findText;
        } else if (known != findText) {
            return fail("looks for other text in row " + std::to_string(row) + ": not made with the same list");
        }
        // A row's places come one after another, in the order of its counters.
        if (event.counts.empty() || event.counts.back().first != index) {
            if (!event.counts.empty() && event.counts.back().first > index) return fail("lists its rows out of order");
            event.counts.emplace_back(index, clsCounts{});
        }
        // The place's member pointer selects which counter of the row's clsCounts receives n.
        event.counts.back().second.*(place->member) = static_cast<int32_t>(n);
        return true;
    }

    const std::string& mFile;
    MergeState& mState;
    std::string& mError;
};

}  // namespace

// Compares the paths component by component. At the first difference, a component that is the last
// one, a file, comes before one that is not: "d/z.txt" comes before "d/a/b.txt", since z.txt is a
// file of d and a is a subfolder.
bool walkOrderBefore(std::string_view a, std::string_view b) {
    const auto pa = components(a), pb = components(b);
    for (size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
        if (pa[i] == pb[i]) continue;
        const bool aFile = i + 1 == pa.size(), bFile = i + 1 == pb.size();
        if (aFile != bFile) return aFile;  // a folder's own files come before its subfolders
        return pa[i] < pb[i];              // compared as bytes, as the walk sorts names
    }
    // When one path is a prefix of the other, the shorter comes first. Two equal paths are not
    // ordered before each other.
    return pa.size() < pb.size();
}

// A bad_alloc anywhere in reading, sorting or building the report becomes the error message below.
std::optional<RunReport> mergeReports(const std::vector<std::string>& files,
                                      const std::vector<std::u16string>* pathList, std::string& error) try {
    MergeState state;
    for (const auto& file : files) {
        // The failing reader has already filled error, and the first bad report stops the merge.
        if (!ReportReader(file, state, error).read()) return std::nullopt;
    }
    // RunReport keeps int32 totals, so the sums over all reports must fit in that range.
    if (state.totalFiles > std::numeric_limits<int32_t>::max() ||
        state.processedCount > std::numeric_limits<int32_t>::max()) {
        error = "the reports together count more documents than a run can";
        return std::nullopt;
    }
    if (pathList) {
        std::unordered_map<std::string, size_t> position;
        // The list's entries are turned into native bytes to match each document's key. A path
        // listed twice keeps its first position.
        for (size_t i = 0; i < pathList->size(); ++i) position.try_emplace(textToNativeBytes((*pathList)[i]), i);
        for (auto& document : state.documents) {
            if (auto at = position.find(document.path); at != position.end()) document.listPosition = at->second;
        }
    }
    // Listed documents come first, in the list's order, and those the list lacks follow in walk
    // order.
    std::stable_sort(state.documents.begin(), state.documents.end(),
                     [](const MergedDocument& a, const MergedDocument& b) {
                         if (a.listPosition != b.listPosition) return a.listPosition < b.listPosition;
                         return walkOrderBefore(a.path, b.path);
                     });
    RunReport report(std::move(state.findTexts));
    report.searchOnly = state.mode == "search";
    report.listsRecords = state.listsRecords;
    report.totalFiles = static_cast<int32_t>(state.totalFiles);
    report.processedCount = static_cast<int32_t>(state.processedCount);
    // add is called in the sorted order, so the merged report lists its documents in that order.
    for (const auto& document : state.documents) report.add(document.event);
    return report;
} catch (const std::bad_alloc&) {
    error = "there is not enough memory to merge the reports";
    return std::nullopt;
}

}  // namespace tarnwick::cli
