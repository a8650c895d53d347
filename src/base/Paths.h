#pragma once
// The folders the program reads and writes.
#include <filesystem>

namespace tarnwick {

// The folder of the running executable (what ships: languages, help).
// Tests and the command line may override it with setProgramFolder().
std::filesystem::path programFolder();
void setProgramFolder(const std::filesystem::path& folder);

// The manual (HTML, index.html its table of contents), shipped beside the
// program. The one place that knows where it lives.
std::filesystem::path helpFolder();

// $XDG_DATA_HOME/Tarnwick, else ~/.local/share/Tarnwick (created on demand).
std::filesystem::path userDataFolder();
// $XDG_CONFIG_HOME/Tarnwick, else ~/.config/Tarnwick (created 0700 on demand).
std::filesystem::path userConfigFolder();

// The folder to write a program-folder file to (Errors.Log, default.dat):
// the program's folder when it is writable, otherwise the per-user data folder.
std::filesystem::path writableProgramFolder();

}  // namespace tarnwick
