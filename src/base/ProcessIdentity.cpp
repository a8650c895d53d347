#include "base/ProcessIdentity.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace tarnwick {
namespace {

AccountNames lookUpAccount() {
    AccountNames names;
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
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

}  // namespace tarnwick
