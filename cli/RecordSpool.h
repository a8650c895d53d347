#pragma once
// The records of replacements a run lists, kept until the report is
// written: in memory up to a budget, beyond it in an unnamed temporary file,
// read back one document at a time while the report is written. A run over
// many documents keeps no more than the budget in memory, and the usual run
// never touches the disk.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "run/ReplacementRecord.h"

namespace tarnwick::cli {

class RecordSpool {
public:
    struct Span {
        uint64_t offset = 0;  // in memory: the number of the document's block
        uint64_t bytes = 0;
        uint32_t count = 0;
        bool inMemory = false;
    };

    // Bytes kept in memory before the rest goes to a temporary file. Small:
    // every search lists its occurrences, and a budget of tens of megabytes
    // made a run's memory grow with its documents up to it (and the growing
    // buffer's copies cost more than the file's writes).
    static constexpr uint64_t kMemoryBudget = 4ull << 20;

    explicit RecordSpool(uint64_t memoryBudget = kMemoryBudget) : mBudget(memoryBudget) {}
    ~RecordSpool();
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    Span append(const std::vector<ReplacementRecord>& records);
    std::vector<ReplacementRecord> read(const Span& span) const;

private:
    uint64_t mBudget;
    std::vector<std::string> mMemory;  // one block a document
    uint64_t mMemoryBytes = 0;
    // Made when the budget is spent. Without one (none could be made, or the
    // disk is full) the records stay in memory.
    std::FILE* mFile = nullptr;
    bool mFileFailed = false;
    uint64_t mFileEnd = 0;
    // Reading moves the file's position; the next write goes back to its end.
    mutable bool mFileRead = false;
};

}  // namespace tarnwick::cli
