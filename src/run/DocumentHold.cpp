#include "run/DocumentHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "base/Utf.h"
#include "run/FileSelection.h"
#include "run/LockFileRecord.h"
#include "run/OwnerFiles.h"

namespace tarnwick {
namespace {

// Opening and locking race with another run replacing the file by rename;
// a few tries settle it.
constexpr int kOpenAttempts = 5;
constexpr size_t kMaxLockFileRead = 4096;

std::string readSmallFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return {};
    std::string bytes(kMaxLockFileRead, '\0');
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return bytes;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

enum class LockFileMade { Made, Taken, Failed };

// Makes the lock file with its record in one step where the file system can:
// the record goes into an unnamed file in the folder, which then takes the
// lock file's name unless something has it. A run killed part way so leaves
// no lock file or a whole one; the empty file that creating and then writing
// can leave could never be told from another program's, and would keep the
// document "open in another program" for good.
LockFileMade makeLockFile(const std::string& lockFile, const std::string& record) {
    std::string folder = std::filesystem::path(lockFile).parent_path().native();
    if (folder.empty()) folder = ".";
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (unnamed >= 0) {
        const bool written = writeAll(unnamed, record);
        const std::string self = "/proc/self/fd/" + std::to_string(unnamed);
        const int linked =
            written ? ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, lockFile.c_str(), AT_SYMLINK_FOLLOW) : -1;
        const int err = errno;
        ::close(unnamed);
        if (!written) return LockFileMade::Failed;
        if (linked == 0) return LockFileMade::Made;
        if (err == EEXIST) return LockFileMade::Taken;
        // No /proc to name the file by: the plain way below.
    }
    // A file system without unnamed files.
    const int lockFd = ::open(lockFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (lockFd < 0) return errno == EEXIST ? LockFileMade::Taken : LockFileMade::Failed;
    const bool written = writeAll(lockFd, record);
    ::close(lockFd);
    if (written) return LockFileMade::Made;
    ::unlink(lockFile.c_str());
    return LockFileMade::Failed;
}

std::u16string describeErrno(const char* what) {
    return text::fromUtf8(std::string(what) + " (" + std::strerror(errno) + ")");
}

}  // namespace

DocumentHold DocumentHold::take(const std::u16string& vFilePath, bool ignoreOwnerFiles) {
    DocumentHold hold;
    const std::string path = toPath(vFilePath).native();

    int fd = -1;
    for (int attempt = 0; attempt < kOpenAttempts && fd < 0; ++attempt) {
        // Non-blocking: a FIFO put in the document's place must not stall the run.
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            hold.mReason = describeErrno("The document could not be opened");
            return hold;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            ::close(fd);
            hold.mReason = u"The document is not a regular file";
            return hold;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            hold.mRefused = err == EWOULDBLOCK;
            hold.mReason = hold.mRefused ? u"The document is being processed by another run"
                                         : describeErrno("The document could not be locked");
            return hold;
        }
        // Another run may have replaced the file between our open and our
        // lock; the lock must be on the file the path names now.
        struct stat named {};
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) {
        hold.mRefused = true;
        hold.mReason = u"The document kept changing while it was being opened";
        return hold;
    }

    if (!ignoreOwnerFiles) {
        if (auto owner = ownerFileOf(vFilePath)) {
            ::close(fd);
            hold.mRefused = true;
            hold.mReason = owner->reason;
            return hold;
        }
    }

    const std::string lockFile = toPath(ownerFileCandidates(vFilePath).back()).native();
    const std::string record = formatLockFileRecord(ownLockFileRecord());
    for (int attempt = 0; attempt < 2; ++attempt) {
        const LockFileMade made = makeLockFile(lockFile, record);
        if (made == LockFileMade::Made) {
            hold.mLockFile = lockFile;
            hold.mLockRecord = record;
            break;
        }
        if (made == LockFileMade::Failed) break;  // a folder that takes no lock file still has the advisory lock
        // Made since the owner files were checked, or left stale by a run that ended.
        LockFileRecord existing;
        const bool known = parseLockFileRecord(readSmallFile(lockFile), existing);
        if (known && isStaleLockFileRecord(existing)) {
            // Another program's leftover holds nothing but is not ours to remove.
            if (!isOwnLockFileRecord(existing)) break;
            ::unlink(lockFile.c_str());
            continue;
        }
        if (!ignoreOwnerFiles) {
            ::close(fd);
            hold.mRefused = true;
            hold.mReason = u"The document is open in another program (lock file " + fromPath(lockFile) + u")";
            return hold;
        }
        break;
    }
    hold.mFd = fd;
    return hold;
}

DocumentHold::DocumentHold(DocumentHold&& other) noexcept
    : mFd(std::exchange(other.mFd, -1)),
      mLockFile(std::move(other.mLockFile)),
      mLockRecord(std::move(other.mLockRecord)),
      mReason(std::move(other.mReason)),
      mRefused(other.mRefused) {
    other.mLockFile.clear();
}

DocumentHold& DocumentHold::operator=(DocumentHold&& other) noexcept {
    if (this != &other) {
        release();
        mFd = std::exchange(other.mFd, -1);
        mLockFile = std::move(other.mLockFile);
        other.mLockFile.clear();
        mLockRecord = std::move(other.mLockRecord);
        mReason = std::move(other.mReason);
        mRefused = other.mRefused;
    }
    return *this;
}

DocumentHold::~DocumentHold() {
    release();
}

void DocumentHold::release() noexcept {
    // The lock file goes first, while the advisory lock still keeps other runs out.
    try {
        if (!mLockFile.empty() && readSmallFile(mLockFile) == mLockRecord) ::unlink(mLockFile.c_str());
    } catch (...) {
        // Out of memory: the lock file stays and reads as stale once this process has ended.
    }
    mLockFile.clear();
    if (mFd >= 0) ::close(mFd);
    mFd = -1;
}

}  // namespace tarnwick
