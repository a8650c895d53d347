/*
 * Finds each XDG base folder: its variable only when the value starts with '/', otherwise a fixed
 * subfolder of home. Home comes from HOME, then the account's password entry, then /tmp.
 */
#include "base/XdgFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tarnwick {
namespace {

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::filesystem::path xdgFolder(const char* variable, const char* fallbackUnderHome) {
    // An unset, empty or relative value such as "data" is ignored.
    if (const char* v = std::getenv(variable); v && *v == '/') return v;
    return homeFolder() / fallbackUnderHome;
}

}  // namespace

std::filesystem::path xdgDataHome() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path xdgConfigHome() {
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path xdgStateHome() {
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

}  // namespace tarnwick
