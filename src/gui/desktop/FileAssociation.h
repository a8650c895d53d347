#pragma once
// The file-type registration of project files for the current user, written
// at every start of the window program: the MIME type, the desktop entry that
// opens a project with this program, its icon, and this program as the
// type's default application; then the desktop's caches are refreshed.
// A file is written only when its content differs, so a second start changes
// nothing, and a moved program is entered with its new path at its next start.
//
//   RegisterFileType(projectFileType(QCoreApplication::applicationName()),
//                    QCoreApplication::applicationFilePath());
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/desktop/DesktopFiles.h"

namespace tarnwick::gui {

// The XDG base folders the registration goes to.
struct DesktopFolders {
    std::filesystem::path dataHome;    // $XDG_DATA_HOME, else ~/.local/share
    std::filesystem::path configHome;  // $XDG_CONFIG_HOME, else ~/.config
    // $HOME: no link inside it leads a write out of it, and nothing is
    // written into it when it belongs to another user (see HomeWrites).
    std::filesystem::path home;
    // $XDG_DATA_DIRS: where an installed desktop entry of the same name lives,
    // the per-user one is not written, as it would hide the installed one.
    std::vector<std::filesystem::path> dataDirs;

    static DesktopFolders fromEnvironment();
};

struct RegistrationResult {
    std::vector<std::filesystem::path> written;  // files created or replaced
    std::vector<std::string> failures;           // one text per file or tool that failed
    bool mimeCacheRefreshed = false;
    bool desktopCacheRefreshed = false;
};

// Writes the registration of type for program (an absolute path) into the
// folders and refreshes the caches whose sources changed (or are missing),
// with the tools found on PATH. A file that a link leads out of the home,
// that belongs to another user or that is read-only is left as it is and
// reported among the failures. Never throws.
RegistrationResult registerFileType(const FileType& type, const QString& program, const DesktopFolders& folders);

// The start-up form: the folders of the environment; a failure (read-only
// home, a tool that fails) is only logged, once.
void RegisterFileType(const FileType& type, const QString& program);

}  // namespace tarnwick::gui
