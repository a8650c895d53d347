#include "Sources.h"

#include <filesystem>

#include "app/Application.h"
#include "lists/ImportList.h"

namespace tarnwick::cli {

bool importListFile(const std::string& path, Entries& rows, Messages& messages, std::string& error) {
    switch (ImportList(std::filesystem::path(path), rows, false, messages)) {
        case ImportOutcome::Imported:
            return true;
        case ImportOutcome::BadExtension:
            error = "the list file must be .xls, .xlsx, .csv or .tab: " + path;
            return false;
        case ImportOutcome::WrongColumnCount:
        case ImportOutcome::WrongHeadings:
            error = "not a search/replace list (16 columns with their headings expected): " + path;
            return false;
        case ImportOutcome::Failed:
            break;
    }
    error = "the list file could not be read: " + path;
    return false;
}

#if __has_include("project/ProjectFile.h")
#error "wire the project files in"
#else
bool loadProjectFile(const std::string& path, Application&, std::string& error) {
    error = "project files cannot be read by this build: " + path;
    return false;
}
bool saveProjectFile(const std::string& path, Application&, std::string& error) {
    error = "project files cannot be written by this build: " + path;
    return false;
}
#endif

}  // namespace tarnwick::cli
