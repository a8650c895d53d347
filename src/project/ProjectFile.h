#pragma once
// Project files (*.mfs) and the defaults file (default.dat): the project's
// settings and its search/replace list as one named-value bag, preceded by a
// header that announces a one-dimensional byte array and its length.
//
// Saving (the window first copies its controls into app.CurrentProject()):
//   SaveProjectFile(path, mApp);          // a project file
//   SaveProjectFile(defaultsFilePath(), mApp);
//
// Loading (the window then sets its controls from app.CurrentProject() and
// clears IsModified):
//   ProjectGrid grid{mLastItemNumber, [&] { clearGrid(); }, [&](Entry& e) { SetItemInGrid(e); }};
//   LoadProjectFile(path, mApp, &grid);
//   LoadProjectFile(defaultsFileToRead(), mApp, &grid);
//
// The names are written in a fixed order: the sixteen settings, "Count",
// then "Item1", "Item2" ... with each row's entry record. The two passwords
// are stored protected for the current user (PasswordProtection.h). Loading
// gives the rows the keys "Item-1", "Item-2" ... from LastItemNumber; a row
// whose record is not a byte block is skipped without using a number; a name
// that is missing reads as its default (empty, False, no rows). A file that
// is damaged (truncated, not a bag, a value of the wrong type, a row record
// that is not a record) loads nothing:
// the failure is logged and the project stays as it was. Failures show
// nothing here; they are logged under "SaveProject" and "LoadProject", and
// their reason is handed back for the window to show.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "app/Application.h"
#include "model/PropertyBag.h"

namespace tarnwick {

// The main window's side of loading: the key counter and the grid.
struct ProjectGrid {
    int32_t& LastItemNumber;
    std::function<void()> clearGrid;            // cut the grid back to its heading row
    std::function<void(Entry&)> SetItemInGrid;  // append a loaded row
};

enum class ProjectLoadOutcome {
    Loaded,
    NotFound,  // no file at the path: nothing changed, nothing reported
    Failed,    // unreadable or damaged: nothing changed, logged
};

// The defaults file to write: default.dat in the program's folder, or in the
// per-user data folder when the program's folder is not writable.
std::filesystem::path defaultsFilePath();
// The defaults file to read: the one written last (see defaultsFilePath),
// else the one in the program's folder.
std::filesystem::path defaultsFileToRead();

// The bag of a project, and the bytes of its file. The passwords are
// protected here; nullopt (and nothing to write) when they cannot be.
std::optional<PropertyBag> projectBag(const Application& app);
std::optional<ByteBlock> projectFileBytes(const Application& app);

// Writes the file whole (a temporary file renamed over the old one); false
// (logged, and the reason in *why when given) on failure, when the old file
// stays as it was.
bool SaveProjectFile(const std::filesystem::path& path, const Application& app, std::string* why = nullptr);

// On Failed, *why (when given) holds the reason that was logged.
ProjectLoadOutcome LoadProjectFile(const std::filesystem::path& path, Application& app, ProjectGrid* grid = nullptr,
                                   std::string* why = nullptr);

}  // namespace tarnwick
