#include "run/ReadOnlyFile.h"

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "run/FileSelection.h"

namespace tarnwick {
namespace {

// The immutable and append-only attributes refuse a replacement even to the superuser.
bool hasUnwritableAttribute(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

}  // namespace

std::optional<std::u16string> readOnlyReason(const std::u16string& vFilePath, int heldFd, AccessCheck access) {
    struct stat st {};
    if (::fstat(heldFd, &st) != 0) return std::nullopt;
    if ((st.st_mode & S_IWUSR) == 0) return u"The document is read-only (its owner may not write it)";
    struct statvfs fsInfo {};
    if (::fstatvfs(heldFd, &fsInfo) == 0 && (fsInfo.f_flag & ST_RDONLY) != 0)
        return u"The document is read-only (its file system is mounted read-only)";
    if (hasUnwritableAttribute(heldFd)) return u"The document is read-only (the file is immutable)";
    if (access == AccessCheck::Ask && ::access(toPath(vFilePath).c_str(), W_OK) != 0)
        return u"The document is read-only";
    return std::nullopt;
}

}  // namespace tarnwick
