#include "base/Paths.h"

#include <unistd.h>

#include <mutex>
#include <system_error>

#include "base/XdgFolders.h"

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

std::filesystem::path helperProgram(std::string_view name) {
    static const std::filesystem::path program = executableFolder();
    const auto beside = program / name;
    const auto installed = program.parent_path() / "libexec" / "tarnwick" / name;
    std::error_code ec;
    if (!std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec)) return installed;
    return beside;
}

void setProgramFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(gFolderMutex);
    gProgramFolderOverride = folder;
}

std::filesystem::path userDataFolder() {
    auto folder = xdgDataHome() / "Tarnwick";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::filesystem::path userConfigFolder() {
    auto folder = xdgConfigHome() / "Tarnwick";
    std::error_code ec;
    if (std::filesystem::create_directories(folder, ec))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return folder;
}

std::filesystem::path writableProgramFolder() {
    const auto folder = programFolder();
    // An installed program lives in a system folder such as /usr/bin: even
    // where it may write there (root), the log and the defaults belong to
    // the user, never beside other programs.
    if (shippedDataFolder() != folder) return userDataFolder();
    if (::access(folder.c_str(), W_OK | X_OK) == 0) return folder;
    return userDataFolder();
}

}  // namespace tarnwick
