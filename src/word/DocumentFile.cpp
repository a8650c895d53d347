#include "word/DocumentFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "word/EngineError.h"

namespace tarnwick::word {
namespace {

[[noreturn]] void refuse(const std::string& why, const std::filesystem::path& path) {
    throw EngineError(kErrOpenFailed, why + ": " + path.string() + ".");
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : mFd(fd) {}
    ~FileDescriptor() {
        if (mFd >= 0) ::close(mFd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return mFd; }

private:
    int mFd;
};

thread_local const DocumentReadWatch::Seen* tReadWatch = nullptr;

}  // namespace

DocumentReadWatch::DocumentReadWatch(Seen seen) : mSeen(std::move(seen)) {
    tReadWatch = &mSeen;
}

DocumentReadWatch::~DocumentReadWatch() {
    tReadWatch = nullptr;
}

std::string readDocumentFile(const std::filesystem::path& path, uint64_t limit) {
    // Non-blocking so that opening a FIFO returns at once; the type check below refuses it.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        int err = errno;
        if (err == ENOENT || err == ENOTDIR) refuse("The file could not be found", path);
        if (err == ENXIO) refuse("The file could not be read (not a regular file)", path);
        refuse("The file could not be read (" + std::string(std::strerror(err)) + ")", path);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        refuse("The file could not be read (" + std::string(std::strerror(errno)) + ")", path);
    if (S_ISDIR(st.st_mode)) refuse("The path names a folder, not a document", path);
    if (!S_ISREG(st.st_mode)) refuse("The file could not be read (not a regular file)", path);
    if (static_cast<uint64_t>(st.st_size) > limit)
        refuse("The file is too large to be opened (more than " + std::to_string(limit >> 20) + " MiB)", path);
    // Bytes read into at (0 at the end of the file), a read error refused.
    auto readSome = [&](char* at, size_t n) -> size_t {
        for (;;) {
            ssize_t got = ::read(fd.get(), at, n);
            if (got >= 0) return static_cast<size_t>(got);
            if (errno != EINTR) refuse("The file could not be read (" + std::string(std::strerror(errno)) + ")", path);
        }
    };
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            // The file may have grown since fstat: read on, one byte past the limit at most to tell. A
            // one-byte probe first, so that the usual file of unchanged size costs no grown buffer.
            if (done > limit)
                refuse("The file is too large to be opened (more than " + std::to_string(limit >> 20) + " MiB)", path);
            char probe;
            if (readSome(&probe, 1) == 0) break;
            bytes.push_back(probe);
            ++done;
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit + 1, bytes.size() + 64 * 1024)));
            continue;
        }
        const size_t n = readSome(bytes.data() + done, bytes.size() - done);
        if (n == 0) break;
        done += n;
    }
    bytes.resize(done);
    if (tReadWatch) (*tReadWatch)(path, fd.get(), bytes);
    return bytes;
}

}  // namespace tarnwick::word
