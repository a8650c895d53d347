#pragma once
// Replacing a file whole. The new content goes to a temporary file beside the
// target, is flushed to disk and takes the target's name in one rename, so a
// reader sees the old file or the new one, never a mixture. A failure on the
// way leaves the target as it was and removes the temporary file.
//
// A symbolic link is followed: its target is replaced and the link stays. A
// replaced file keeps its permission bits and, where the process may set it,
// its owner; a new file gets 0666 less the umask.
//
// The folder is flushed after the rename, unless the caller collects the
// folders to flush them later (see DeferredFolderSync).
//
//   if (auto ec = replaceFileAtomically(path, bytes)) { /* report ec */ }
//
//   TemporaryFile tmp(path);             // for writers that want a file name
//   if (auto ec = tmp.create()) ...
//   write into tmp.path() ...
//   if (auto ec = tmp.commit()) ...      // renames over the target
//
// Temporary files are named ".~tw.<host>.<pid>.<random>.tmp", so a later run
// on the same host recognises those a dead process left behind.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

namespace tarnwick {

class DeferredFolderSync;

class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the empty temporary file (mode 0600 until the commit) beside the
    // file the target names after its links are followed, for a writer that
    // opens it by name.
    std::error_code create();
    // The same, kept open: the content is written through descriptor(), and
    // the commit flushes and closes that descriptor.
    std::error_code open();
    int descriptor() const { return mFd; }
    const std::filesystem::path& path() const { return mTemp; }
    // The file that will be replaced (links followed).
    const std::filesystem::path& target() const { return mTarget; }
    // The permission bits the commit gives the file instead of the replaced
    // file's (a copy that must keep its source's bits).
    void setMode(mode_t mode) { mMode = mode; }
    // Records the folder there after the rename instead of flushing it.
    void deferFolderSync(DeferredFolderSync& folders) { mFolderSync = &folders; }
    // Gives the file its mode and owner, flushes it, renames it over the
    // target and flushes the folder (or records it, see deferFolderSync).
    std::error_code commit();

private:
    std::filesystem::path mTarget;
    // The target as the temporary file was made (links followed); none: a new file.
    std::optional<struct stat> mTargetStatus;
    std::filesystem::path mTemp;
    int mFd = -1;
    std::optional<mode_t> mMode;
    DeferredFolderSync* mFolderSync = nullptr;
    bool mCommitted = false;
};

// Writes the content through a callback given the open temporary file's
// descriptor; a callback's error abandons the replacement. With folderSync
// the folder is recorded there, to be flushed by the caller, instead of
// flushed at once.
using FileWriter = std::function<std::error_code(int fd)>;
std::error_code replaceFileAtomically(const std::filesystem::path& target, const FileWriter& write,
                                      std::optional<mode_t> mode = std::nullopt,
                                      DeferredFolderSync* folderSync = nullptr);
std::error_code replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      DeferredFolderSync* folderSync = nullptr);
std::error_code replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                      DeferredFolderSync* folderSync = nullptr);

// Writes all bytes to the descriptor, resuming after interruptions.
std::error_code writeAll(int fd, std::string_view bytes);

// This machine's name as a file name may hold it ("localhost" when unknown),
// as the names of temporary files and folders carry it.
const std::string& hostName();

// True for a name a TemporaryFile gives; host and pid receive its parts.
bool parseTemporaryFileName(std::string_view name, std::string* host = nullptr, pid_t* pid = nullptr);

// Removes the temporary files in the folder that a process of this host left
// behind when it ended. Files of other hosts, of living processes and any
// other file stay. Failures are ignored: a leftover costs only space.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace tarnwick
