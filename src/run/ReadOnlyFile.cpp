#include "run/ReadOnlyFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>

#include "run/FileSelection.h"

namespace tarnwick {
namespace {

constexpr uint64_t kUnwritableAttributes = STATX_ATTR_IMMUTABLE | STATX_ATTR_APPEND;

// The immutable and append-only attributes refuse a replacement even to the superuser. The
// file's status tells them where its file system reports them; otherwise the file is asked.
bool hasUnwritableAttribute(int fd, const struct statx& st) {
    if ((st.stx_attributes_mask & kUnwritableAttributes) == kUnwritableAttributes)
        return (st.stx_attributes & kUnwritableAttributes) != 0;
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

}  // namespace

std::optional<std::u16string> readOnlyReason(const std::u16string& vFilePath, int heldFd, AccessCheck access) {
    struct statx st {};
    if (::statx(heldFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, STATX_MODE, &st) != 0) return std::nullopt;
    if ((st.stx_mode & S_IWUSR) == 0) return u"The document is read-only (its owner may not write it)";
    struct statvfs fsInfo {};
    if (::fstatvfs(heldFd, &fsInfo) == 0 && (fsInfo.f_flag & ST_RDONLY) != 0)
        return u"The document is read-only (its file system is mounted read-only)";
    if (hasUnwritableAttribute(heldFd, st)) return u"The document is read-only (the file is immutable)";
    if (access == AccessCheck::Ask && ::access(toPath(vFilePath).c_str(), W_OK) != 0)
        return u"The document is read-only";
    return std::nullopt;
}

}  // namespace tarnwick
