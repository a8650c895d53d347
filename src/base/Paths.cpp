#include "base/Paths.h"

#include <fcntl.h>
#include <stdio.h>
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

// The program's own name, as the settings of the window program have it
// (~/.config/tarnwick/tarnwick.ini): one folder per base folder for all it keeps.
constexpr const char* kFolderName = "tarnwick";
// Earlier versions kept the error log and the password key apart from the
// settings, under this name.
constexpr const char* kOldFolderName = "Tarnwick";

// Moves what the old folder holds into the new one, once: the whole folder
// when the new one does not exist yet, else entry by entry, never over an
// entry the new folder already has (a rename in one file system, so nothing
// is ever half-moved). What cannot move stays where it was.
void moveOldFolder(const std::filesystem::path& base, const std::filesystem::path& folder) {
    const auto old = base / kOldFolderName;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(old, ec))) return;
    if (::renameat2(AT_FDCWD, old.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) == 0) return;
    if (!std::filesystem::is_directory(folder, ec)) return;
    for (const auto& entry : std::filesystem::directory_iterator(old, ec)) {
        const auto target = folder / entry.path().filename();
        ::renameat2(AT_FDCWD, entry.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    }
    std::filesystem::remove(old, ec);  // only when it is empty now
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
    const auto base = xdgDataHome();
    auto folder = base / kFolderName;
    moveOldFolder(base, folder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::filesystem::path userConfigFolder() {
    const auto base = xdgConfigHome();
    auto folder = base / kFolderName;
    moveOldFolder(base, folder);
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
