#include "run/BackupCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "run/FileSelection.h"

namespace tarnwick {

std::u16string backupPathOf(const std::u16string& vFilePath) {
    const std::u16string name = fileNameOf(vFilePath);
    const size_t n = name.size();
    if (n > 4 && name[n - 4] == u'.' && name.substr(n - 3).find(u'.') == std::u16string::npos) {
        return vFilePath.substr(0, vFilePath.size() - 4) + u".bak";
    }
    return vFilePath + u".bak";
}

namespace {

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

void writeBackup(const std::u16string& vFilePath) {
    const std::string source = toPath(vFilePath).native();
    const std::string target = toPath(backupPathOf(vFilePath)).native();
    Fd in;
    in.fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) fail("The backup copy cannot be made: the document cannot be read");
    struct stat st {};
    if (fstat(in.fd, &st) != 0) fail("The backup copy cannot be made");

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temp = folder + ".~bak.XXXXXX";
    Fd out;
    out.fd = mkstemp(temp.data());
    if (out.fd < 0) fail("The backup copy cannot be made: the folder is not writable");
    try {
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                fail("The backup copy cannot be made: reading failed");
            }
            if (got == 0) break;
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out.fd, buffer.data() + done, static_cast<size_t>(got - done));
                if (put < 0) {
                    if (errno == EINTR) continue;
                    fail("The backup copy cannot be made: writing failed");
                }
                done += put;
            }
        }
        if (fchmod(out.fd, st.st_mode & 07777) != 0) fail("The backup copy cannot be made");
        if (fsync(out.fd) != 0) fail("The backup copy cannot be made: writing failed");
        if (::close(out.fd) != 0) {
            out.fd = -1;
            fail("The backup copy cannot be made: writing failed");
        }
        out.fd = -1;
        if (::rename(temp.c_str(), target.c_str()) != 0) fail("The backup copy cannot be made");
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

}  // namespace tarnwick
