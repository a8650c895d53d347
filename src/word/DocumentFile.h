#pragma once
// Reading a document's file into memory, safely for whatever the path names.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::word {

// The most bytes read for one document. A larger file is refused rather than
// read until memory runs out (a link to /dev/zero never ends).
constexpr uint64_t kMaxDocumentBytes = 2ull << 30;

// The whole file, links followed. Never blocks (a FIFO is refused, not waited
// on). Throws EngineError (kErrOpenFailed): missing, a folder, not a regular
// file, larger than limit, unreadable.
std::string readDocumentFile(const std::filesystem::path& path, uint64_t limit = kMaxDocumentBytes);

// While alive, hands this thread's every document read to `seen`, with the
// descriptor it was read from (still open) and the bytes read: whoever needs
// a document's bytes as it was opened (a digest of it), or asks about the
// file itself, takes them from the read the open makes anyway, never from a
// second open that could meet a file changed in between. Watches do not nest.
class DocumentReadWatch {
public:
    using Seen = std::function<void(const std::filesystem::path&, int fd, std::string_view)>;
    explicit DocumentReadWatch(Seen seen);
    ~DocumentReadWatch();
    DocumentReadWatch(const DocumentReadWatch&) = delete;
    DocumentReadWatch& operator=(const DocumentReadWatch&) = delete;

private:
    Seen mSeen;
};

}  // namespace tarnwick::word
