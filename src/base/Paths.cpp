#include "base/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace tarnwick {
namespace {

std::mutex gFolderMutex;
std::filesystem::path gProgramFolderOverride;

std::filesystem::path executableFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !exe.empty()) return exe.parent_path();
    return std::filesystem::current_path(ec);
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// An XDG base folder: the variable when it holds an absolute path (relative
// values are invalid by the XDG rules and ignored), else the fallback under home.
std::filesystem::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(variable); v && *v == '/') return std::filesystem::path(v) / "Tarnwick";
    return homeFolder() / fallbackUnderHome / "Tarnwick";
}

}  // namespace

std::filesystem::path programFolder() {
    {
        std::lock_guard lock(gFolderMutex);
        if (!gProgramFolderOverride.empty()) return gProgramFolderOverride;
    }
    static const std::filesystem::path folder = executableFolder();
    return folder;
}

std::filesystem::path shippedDataFolder() {
    {
        std::lock_guard lock(gFolderMutex);
        if (!gProgramFolderOverride.empty()) return gProgramFolderOverride;
    }
    static const std::filesystem::path folder = [] {
        const auto program = executableFolder();
        const auto installed = program.parent_path() / "share" / "tarnwick";
        std::error_code ec;
        return std::filesystem::is_directory(installed, ec) ? installed : program;
    }();
    return folder;
}

std::filesystem::path helpFolder() {
    return shippedDataFolder() / "help";
}

void setProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(gFolderMutex);
    gProgramFolderOverride = folder;
}

std::filesystem::path userDataFolder() {
    auto folder = xdgFolder("XDG_DATA_HOME", ".local/share");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::filesystem::path userConfigFolder() {
    auto folder = xdgFolder("XDG_CONFIG_HOME", ".config");
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return folder;
}

std::filesystem::path writableProgramFolder() {
    const auto folder = programFolder();
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
    return userDataFolder();
}

}  // namespace tarnwick
