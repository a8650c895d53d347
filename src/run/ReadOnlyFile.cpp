#include "run/ReadOnlyFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "run/FileSelection.h"

namespace tarnwick {
namespace {

// The immutable and append-only attributes refuse a replacement even to the superuser.
bool hasUnwritableAttribute(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    int flags = 0;
    const bool known = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(fd);
    return known && (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

}  // namespace

std::optional<std::u16string> readOnlyReason(const std::u16string& vFilePath) {
    const std::string path = toPath(vFilePath).native();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;  // opening it reports what is wrong
    if ((st.st_mode & S_IWUSR) == 0) return u"The document is read-only (its owner may not write it)";
    struct statvfs fsInfo {};
    if (::statvfs(path.c_str(), &fsInfo) == 0 && (fsInfo.f_flag & ST_RDONLY) != 0)
        return u"The document is read-only (its file system is mounted read-only)";
    if (hasUnwritableAttribute(path.c_str())) return u"The document is read-only (the file is immutable)";
    if (::access(path.c_str(), W_OK) != 0) return u"The document is read-only";
    return std::nullopt;
}

}  // namespace tarnwick
