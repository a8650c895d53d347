/*
 * Derives a document's backup name and writes the copy through an atomic file replacement, which
 * streams the open document into the new file. Every failure surfaces as std::system_error,
 * carrying the errno-based code and a sentence a person can read.
 */
#include "run/BackupCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/AtomicFile.h"
#include "run/FileSelection.h"

namespace tarnwick {

std::u16string backupPathOf(const std::u16string& vFilePath) {
    const std::u16string name = fileNameOf(vFilePath);
    const size_t n = name.size();
    // Example: "report.doc" has n=10, name[6] is '.' and "doc" holds no dot, so the last four
    // characters become ".bak". "x.a.b" fails because "a.b" holds a dot, and a bare ".doc" fails
    // because n must exceed 4; both get ".bak" appended.
    if (n > 4 && name[n - 4] == u'.' && name.substr(n - 3).find(u'.') == std::u16string::npos) {
        return vFilePath.substr(0, vFilePath.size() - 4) + u".bak";
    }
    return vFilePath + u".bak";
}

namespace {

[[noreturn]] void fail(std::error_code ec, const char* what) {
    throw std::system_error(ec, what);
}

// Closes the descriptor when the scope ends, including when fail throws part way through
// writeBackup.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Copies what is left to read of one descriptor into the other.
std::error_code copyAll(int from, int to) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            // A read interrupted by a signal is retried rather than reported as a failure.
            if (errno == EINTR) continue;
            return {errno, std::generic_category()};
        }
        // A read of zero bytes is end of file, so the copy is complete and the empty error code
        // means success.
        if (got == 0) return {};
        if (auto ec = writeAll(to, std::string_view(buffer.data(), static_cast<size_t>(got)))) return ec;
    }
}

}  // namespace

void writeBackup(const std::u16string& vFilePath) {
    Fd in;
    in.fd = ::open(toPath(vFilePath).c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0)
        fail({errno, std::generic_category()}, "The backup copy cannot be made: the document cannot be read");
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) fail({errno, std::generic_category()}, "The backup copy cannot be made");
    // The copy is as private as the document, whatever an older backup allowed.
    if (auto ec = replaceFileAtomically(
            toPath(backupPathOf(vFilePath)), [&in](int out) { return copyAll(in.fd, out); }, st.st_mode & 07777))
        fail(ec, "The backup copy cannot be made");
}

}  // namespace tarnwick
