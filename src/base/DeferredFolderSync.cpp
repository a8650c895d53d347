/*
 * Keeps a mutex-guarded set of folders and flushes each by fsync on a descriptor opened on the
 * folder. flush swaps the set out under the lock and syncs outside it, so a thread calling add
 * meanwhile never waits on the disk, and the destructor flushes whatever remains; a folder added
 * twice is flushed once.
 */
#include "base/DeferredFolderSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace tarnwick {

DeferredFolderSync::~DeferredFolderSync() {
    flush();
}

void DeferredFolderSync::add(const std::filesystem::path& folder) {
    const std::lock_guard lock(mMutex);
    mFolders.insert(folder);
}

std::vector<std::filesystem::path> DeferredFolderSync::pending() const {
    const std::lock_guard lock(mMutex);
    return {mFolders.begin(), mFolders.end()};
}

size_t DeferredFolderSync::flush() {
    std::set<std::filesystem::path> folders;
    {
        const std::lock_guard lock(mMutex);
        folders.swap(mFolders);
    }
    for (const auto& folder : folders) syncFolder(folder);
    return folders.size();
}

void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace tarnwick
