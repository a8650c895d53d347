#include "office/OfficeLeftovers.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "base/AtomicFile.h"
#include "base/ProcessIdentity.h"
#include "office/OfficeConverter.h"

namespace tarnwick::office {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRandom = "XXXXXX";

// The process that made the folder, when the folder is this host's: its name
// is the prefix, the host, the process id and mkdtemp's six characters.
std::optional<pid_t> makerOnThisHost(std::string_view name) {
    if (!name.starts_with(kPrivateFolderPrefix)) return std::nullopt;
    name.remove_prefix(kPrivateFolderPrefix.size());
    const std::string host = hostName() + ".";
    if (!name.starts_with(host) || name.size() <= host.size() + kRandom.size() + 1) return std::nullopt;
    name.remove_prefix(host.size());
    const std::string_view digits = name.substr(0, name.size() - kRandom.size() - 1);
    if (name[digits.size()] != '.' || digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return static_cast<pid_t>(std::stol(std::string(digits)));
}

bool gone(pid_t pid) {
    // EPERM: it lives, under another user.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// This user's processes whose command line names the folder: the helper (its
// script lies there) and the office (its profile does).
std::vector<pid_t> processesOf(const fs::path& folder) {
    std::vector<pid_t> found;
    const std::string name = folder.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || std::stol(pid) == ::getpid()) continue;
        struct stat st {};
        if (::stat(it->path().c_str(), &st) != 0 || st.st_uid != ::getuid()) continue;
        if (processFile(static_cast<pid_t>(std::stol(pid)), "cmdline").find(name) != std::string::npos)
            found.push_back(static_cast<pid_t>(std::stol(pid)));
    }
    return found;
}

void endProcessesOf(const fs::path& folder) {
    std::vector<pid_t> left = processesOf(folder);
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    // Removing the folder under an office still writing its profile would leave part of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!processesOf(folder).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace

std::string privateFolderPattern() {
    return std::string(kPrivateFolderPrefix) + hostName() + "." + std::to_string(processId()) + "." +
           std::string(kRandom);
}

void removeOfficeLeftovers(const fs::path& tempFolder) {
    std::error_code ec;
    for (fs::directory_iterator it(tempFolder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const auto maker = makerOnThisHost(it->path().filename().string());
        if (!maker || *maker <= 0 || *maker == ::getpid() || !gone(*maker)) continue;
        // Only a real folder of this user: never a link that leads elsewhere.
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        endProcessesOf(it->path());
        std::error_code removeEc;
        fs::remove_all(it->path(), removeEc);
    }
}

}  // namespace tarnwick::office
