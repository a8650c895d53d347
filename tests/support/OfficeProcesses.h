#pragma once
// The LibreOffice processes (soffice.bin) running on this machine, for tests
// that check which offices a run started and that none outlives it.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tarnwick::testing {

// The folder under /proc of every soffice.bin process.
inline std::vector<std::filesystem::path> officeProcessFolders() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        if (std::getline(comm, command) && command == "soffice.bin") found.push_back(entry.path());
    }
    return found;
}

}  // namespace tarnwick::testing
