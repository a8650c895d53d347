#pragma once
// The folders the program reads and writes.
#include <filesystem>
#include <string_view>

namespace tarnwick {

// The folder of the running executable (what ships: languages, help).
// Tests and the command line may override it with setProgramFolder().
std::filesystem::path programFolder();
void setProgramFolder(const std::filesystem::path& folder);

// The folder of what ships with the program (languages/, help/): an installed
// program finds it as share/tarnwick beside its bin/ folder; in a build tree,
// and whenever setProgramFolder() overrides, it is the program's folder.
std::filesystem::path shippedDataFolder();
// The HTML manual, index.html at its top.
std::filesystem::path helpFolder();

// A helper program that ships with the programs and is started by them (the
// .xls reader): beside the running executable, or in libexec/tarnwick/ beside
// the bin/ folder of an installed program. Found from the executable's own
// place, never from setProgramFolder(), so that nothing but the programs'
// own installation decides what runs. Where neither exists, the path beside
// the executable, which then fails to start with that name.
std::filesystem::path helperProgram(std::string_view name);

// $XDG_DATA_HOME/tarnwick, else ~/.local/share/tarnwick (created on demand).
// What an earlier version kept in .../Tarnwick is moved there first.
std::filesystem::path userDataFolder();
// $XDG_CONFIG_HOME/tarnwick, else ~/.config/tarnwick (created 0700 on
// demand), the folder of the window program's settings too; what an earlier
// version kept in .../Tarnwick is moved there first.
std::filesystem::path userConfigFolder();

// The folder to write a program-folder file to (Errors.Log, default.dat):
// the program's folder when it is writable and not an installed one (bin/ with
// share/tarnwick beside it), otherwise the per-user data folder.
std::filesystem::path writableProgramFolder();

}  // namespace tarnwick
