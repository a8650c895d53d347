#pragma once
// The OLE2 compound file that holds an encrypted package: read into a flat
// list of storages and streams, and written back from one (libgsf).
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::word::crypto {

struct CompoundEntry {
    std::vector<std::string> path;  // names from the root down, UTF-8
    bool storage = false;
    std::string data;  // the stream's bytes (empty for a storage)
};

class CompoundFile {
public:
    // Every storage and stream below the root, parents before children.
    // Throws EngineError(kErrOpenFailed, ...) when the container is damaged.
    static std::vector<CompoundEntry> read(std::string_view bytes);

    // A complete compound file holding the entries (parents may be left
    // implicit). Throws EngineError(kErrSaveFailed, ...) on failure.
    static std::string write(const std::vector<CompoundEntry>& entries);
};

}  // namespace tarnwick::word::crypto
