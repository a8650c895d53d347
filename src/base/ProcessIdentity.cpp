/*
 * Looks up the running account's password entry, the machine name and the process id once each,
 * keeping each in a function-local static built on first call, and reads a process's /proc file
 * with raw open and read calls.
 */
#include "base/ProcessIdentity.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace tarnwick {
namespace {

AccountNames lookUpAccount() {
    AccountNames names;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf suggests no size (-1), 16384 bytes are used; an entry larger than the buffer
    // makes getpwuid_r fail, leaving login unset and comment empty.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return names;
    if (found->pw_name) names.login = found->pw_name;
    if (found->pw_gecos) names.comment = found->pw_gecos;
    return names;
}

std::string lookUpMachineName() {
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one byte less than the buffer keeps the last zero from the initializer, so the name
    // ends even when a long one is cut.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

const AccountNames& accountNames() {
    static const AccountNames names = lookUpAccount();
    return names;
}

const std::string& machineName() {
    static const std::string name = lookUpMachineName();
    return name;
}

pid_t processId() {
    static const pid_t pid = ::getpid();
    return pid;
}

std::string processFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string bytes;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error ends the loop like end of file,
        // returning the bytes read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return bytes;
}

}  // namespace tarnwick
