#pragma once
// The report of a batch run: every document report of the engine is filed
// the way the processing window files it (failed, with occurrences, without),
// then written as text or as JSON.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RecordSpool.h"
#include "model/Entries.h"
#include "run/ReportEvent.h"

namespace tarnwick::cli {

struct DocumentResult {
    std::u16string path;
    bool failed = false;
    bool changed = false;
    std::u16string reason;
    std::vector<std::pair<size_t, clsCounts>> counts;  // as filed: the rows that found something
    // When the run lists its replacements (see RunReport::listsRecords):
    std::string sha256;          // of the file as the run read it
    RecordSpool::Span records;   // its records, in the report's spool
    int64_t recordsOmitted = 0;  // met beyond the listed ones
};

class RunReport {
public:
    explicit RunReport(std::vector<std::u16string> findTexts) : mFind(std::move(findTexts)) {}

    void add(const ReportEvent& event);

    bool searchOnly = false;
    // A preview: the documents were changed in memory only.
    bool preview = false;
    // A replacing run that made only what a preview approved.
    bool approving = false;
    // Whether each document lists its replacements (occurrences, searching
    // only) and the digest of its file.
    bool listsRecords = false;
    // A preview records what it was made with, for the run that approves it.
    std::string listDigest;
    std::string optionsDigest;
    int32_t totalFiles = 0;
    int32_t processedCount = 0;
    bool interrupted = false;
    // The id of the run's journal; empty when the run kept none (or changed nothing).
    std::string run;

    const std::vector<DocumentResult>& documents() const { return mDocuments; }
    // The records a document listed, read back from the spool.
    std::vector<ReplacementRecord> recordsOf(const DocumentResult& document) const;
    int32_t changedFileCount() const;
    int64_t changeCount() const;
    bool anyFailed() const;

    // The report in pieces of a few kilobytes, in order, handed to `write`:
    // written out as it is made, a report of many documents never stands
    // whole in memory (at the end of a run its new pages would be faulted
    // in one by one while every worker is done).
    using Sink = std::function<void(std::string_view)>;
    void writeText(const Sink& write) const;
    void writeJson(const Sink& write) const;
    // The same, whole.
    std::string text() const;
    std::string json() const;

private:
    const std::u16string& findOf(size_t row) const;

    std::vector<std::u16string> mFind;
    std::vector<DocumentResult> mDocuments;
    std::unordered_map<std::u16string, size_t> mIndex;  // path -> position in mDocuments
    // Made with the first records to keep (a run that lists none makes no file).
    std::shared_ptr<RecordSpool> mSpool;
};

std::string jsonString(std::u16string_view text);

}  // namespace tarnwick::cli
