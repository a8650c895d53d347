#pragma once
// The XDG base folders themselves: the variable when it holds an absolute
// path (relative values are invalid by the XDG rules and ignored), else the
// default under the home folder.
#include <filesystem>

namespace tarnwick {

// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path xdgDataHome();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path xdgConfigHome();
// $XDG_STATE_HOME, else ~/.local/state.
std::filesystem::path xdgStateHome();

}  // namespace tarnwick
