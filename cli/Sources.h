#pragma once
// The command line's sources of settings and rows: project files and list
// files, read and written by the same code as the desktop program's.
#include <string>

namespace tarnwick {
class Application;
class Entries;
class Messages;
}  // namespace tarnwick

namespace tarnwick::cli {

// Each returns false with a message for standard error in error.
bool loadProjectFile(const std::string& path, Application& app, std::string& error);
bool saveProjectFile(const std::string& path, Application& app, std::string& error);
bool importListFile(const std::string& path, Entries& rows, Messages& messages, std::string& error);

}  // namespace tarnwick::cli
