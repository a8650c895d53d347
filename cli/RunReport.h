#pragma once
// The report of a batch run: every document report of the engine is filed
// the way the processing window files it (failed, with occurrences, without),
// then written as text or as JSON.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Entries.h"

namespace tarnwick::cli {

// One FileStatusChanged, copied out of the engine while it is raised.
struct ReportEvent {
    std::u16string path;
    bool failed = false;
    std::u16string reason;
    std::vector<clsCounts> counts;  // one per row, in list order

    static ReportEvent capture(const std::u16string& path, bool failed, const std::u16string& reason,
                               const Entries& rows);
};

struct CountLine {
    int32_t row = 0;  // 1-based
    std::u16string find;
    const char* place = "";       // the counter's name
    const char16_t* label = u"";  // the line label of the results window
    int32_t count = 0;
};

struct DocumentResult {
    std::u16string path;
    bool failed = false;
    bool changed = false;
    std::u16string reason;
    std::vector<CountLine> lines;        // in the counters' declared order (JSON)
    std::vector<CountLine> windowLines;  // in the results window's order (text)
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
    std::vector<std::u16string> mFind;
    std::vector<DocumentResult> mDocuments;
};

std::string jsonString(std::u16string_view text);

}  // namespace tarnwick::cli
