#pragma once
// The report of a batch run: every document report of the engine is filed
// the way the processing window files it (failed, with occurrences, without),
// then written as text or as JSON.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Entries.h"
#include "run/ReportEvent.h"

namespace tarnwick::cli {

struct DocumentResult {
    std::u16string path;
    bool failed = false;
    bool changed = false;
    std::u16string reason;
    std::vector<std::pair<size_t, clsCounts>> counts;  // as filed: the rows that found something
};

class RunReport {
public:
    explicit RunReport(std::vector<std::u16string> findTexts) : mFind(std::move(findTexts)) {}

    void add(const ReportEvent& event);

    bool searchOnly = false;
    int32_t totalFiles = 0;
    int32_t processedCount = 0;
    bool interrupted = false;

    const std::vector<DocumentResult>& documents() const { return mDocuments; }
    int32_t changedFileCount() const;
    int64_t changeCount() const;
    bool anyFailed() const;

    std::string text() const;
    std::string json() const;

private:
    const std::u16string& findOf(size_t row) const;

    std::vector<std::u16string> mFind;
    std::vector<DocumentResult> mDocuments;
    std::unordered_map<std::u16string, size_t> mIndex;  // path -> position in mDocuments
};

std::string jsonString(std::u16string_view text);

}  // namespace tarnwick::cli
