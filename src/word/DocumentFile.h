#pragma once
// Reading a document's file into memory, safely for whatever the path names.
#include <cstdint>
#include <filesystem>
#include <string>

namespace tarnwick::word {

// The most bytes read for one document. A larger file is refused rather than
// read until memory runs out (a link to /dev/zero never ends).
constexpr uint64_t kMaxDocumentBytes = 2ull << 30;

// The whole file, links followed. Never blocks (a FIFO is refused, not waited
// on). Throws EngineError (kErrOpenFailed): missing, a folder, not a regular
// file, larger than limit, unreadable.
std::string readDocumentFile(const std::filesystem::path& path, uint64_t limit = kMaxDocumentBytes);

}  // namespace tarnwick::word
