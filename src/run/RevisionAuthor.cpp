#include "run/RevisionAuthor.h"

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <vector>

#include "base/Utf.h"

namespace tarnwick {

std::u16string systemUserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    std::string gecos = found->pw_gecos ? found->pw_gecos : "";
    std::string name = gecos.substr(0, gecos.find(','));
    if (name.empty() && found->pw_name) name = found->pw_name;
    return text::fromUtf8(name);
}

std::u16string revisionAuthor(const clsProjectWord& project) {
    if (!project.RevisionAuthor.empty()) return project.RevisionAuthor;
    std::u16string name = systemUserName();
    return name.empty() ? u"Unknown" : name;
}

std::string revisionDate(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return out;
}

}  // namespace tarnwick
