#pragma once
// The records of replacements a run lists, kept out of memory until the
// report is written: each document's records go to an unnamed temporary
// file as its report arrives and are read back, one document at a time,
// while the report is written. A run over many documents keeps no more
// than one document's records in memory.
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
        uint64_t offset = 0;
        uint64_t bytes = 0;
        uint32_t count = 0;
        bool inMemory = false;
    };

    RecordSpool();
    ~RecordSpool();
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    Span append(const std::vector<ReplacementRecord>& records);
    std::vector<ReplacementRecord> read(const Span& span) const;

private:
    // Without a temporary file (none could be made, or the disk is full), the
    // records stay in memory.
    std::FILE* mFile = nullptr;
    bool mFileFull = false;
    uint64_t mFileEnd = 0;
    std::string mMemory;
};

}  // namespace tarnwick::cli
