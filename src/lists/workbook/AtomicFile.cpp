/*
 * Writes a whole file through a temporary sibling. create makes a unique hidden file in the
 * target's folder, the caller fills it, and commit sets permissions, syncs and renames it over the
 * target. The destructor unlinks the temporary file unless commit succeeded, so every early return
 * removes it. systemError maps errno values onto the workbook error numbers.
 */
#include "lists/workbook/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tarnwick::workbook {
namespace {

mode_t currentUmask() {
    // umask can only be read by setting it, so it is set to 0 and restored at once.
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

WorkbookError systemError(int err) {
    switch (err) {
        case ENOENT:
            return {kErrFileNotFound, "File not found"};
        case ENOMEM:
            return {kErrOutOfMemory, "Out of memory"};
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTDIR:
        case EBUSY:
        case ETXTBSY:
            return {kErrPathAccess, "Path/File access error"};
        default:
            // Any other errno keeps its strerror text in the description.
            return {kErrDeviceIO, std::string("Device I/O error (") + std::strerror(err) + ")"};
    }
}

SiblingTempFile::~SiblingTempFile() {
    if (!mTemp.empty() && !mCommitted) ::unlink(mTemp.c_str());
}

std::optional<WorkbookError> SiblingTempFile::create() {
    auto folder = mTarget.parent_path();
    if (folder.empty()) folder = ".";
    // The same folder keeps the rename on one file system; mkstemp replaces the XXXXXX with a
    // unique suffix.
    std::string pattern = (folder / ("." + mTarget.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return systemError(errno);
    ::close(fd);
    mTemp = pattern;
    return std::nullopt;
}

std::optional<WorkbookError> SiblingTempFile::commit() {
    struct stat st {};
    // An existing target's permission bits (07777, special bits included) are carried over;
    // otherwise 0666 less the umask, as a new file would get.
    const mode_t mode = ::stat(mTarget.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    const int fd = ::open(mTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError(errno);
    int err = 0;
    // fsync before the rename, so the target's name never points at content not yet on disk.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (err) return systemError(err);
    if (::rename(mTemp.c_str(), mTarget.c_str()) != 0) return systemError(errno);
    mCommitted = true;
    return std::nullopt;
}

std::optional<WorkbookError> replaceFileWith(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    SiblingTempFile tmp(target);
    if (auto err = tmp.create()) return err;
    const int fd = ::open(tmp.path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return systemError(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // A write interrupted by a signal is retried.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return systemError(err);
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return systemError(errno);
    return tmp.commit();
}

}  // namespace tarnwick::workbook
