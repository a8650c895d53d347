#pragma once
// A rename is on disk only once its folder is flushed. A run that replaces
// many documents in few folders records each folder here and flushes it once
// when the run ends, instead of once after every rename.
//
// Each file is flushed before its rename, so a crash or power loss before the
// folder flush can only bring back a document's whole former version, never a
// damaged file; what deferring risks is only that a replacement already
// reported is undone.
//
//   DeferredFolderSync folders;
//   replaceFileAtomically(path, bytes, &folders);   // from any thread
//   folders.flush();                                // and the destructor flushes what is left
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

namespace tarnwick {

class DeferredFolderSync {
public:
    DeferredFolderSync() = default;
    ~DeferredFolderSync();
    DeferredFolderSync(const DeferredFolderSync&) = delete;
    DeferredFolderSync& operator=(const DeferredFolderSync&) = delete;

    // Records a folder whose renames are still to be flushed; thread-safe.
    void add(const std::filesystem::path& folder);
    // The folders recorded and not flushed yet, in path order.
    std::vector<std::filesystem::path> pending() const;
    // Flushes each recorded folder once and forgets it; returns how many
    // were flushed. A folder that cannot be flushed is passed over: its
    // files are replaced by now either way.
    size_t flush();

private:
    mutable std::mutex mMutex;
    std::set<std::filesystem::path> mFolders;
};

// Flushes one folder at once, ignoring failures (see flush).
void syncFolder(const std::filesystem::path& folder);

}  // namespace tarnwick
