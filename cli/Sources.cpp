/*
 * Wraps the desktop program's project and list-file routines, turning each outcome into a bool
 * and, on failure, a message that names the path. Nothing is written to error on success.
 */
#include "Sources.h"

#include <filesystem>

#include "app/Application.h"
#include "lists/ImportList.h"
#include "project/ProjectFile.h"

namespace tarnwick::cli {

bool importListFile(const std::string& path, Entries& rows, Messages& messages, std::string& error) {
    std::string why;
    // why may receive detail from ImportList; it is used only in the generic message below.
    switch (ImportList(std::filesystem::path(path), rows, false, messages, nullptr, &why)) {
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
            // Failed, or any outcome not named here, ends at the generic message. That message
            // adds ImportList's detail in parentheses when there is any, giving for example
            // "…could not be read: list.csv (x)".
            break;
    }
    error = "the list file could not be read: " + path + (why.empty() ? "" : " (" + why + ")");
    return false;
}

bool loadProjectFile(const std::string& path, Application& app, std::string& error) {
    switch (LoadProjectFile(std::filesystem::path(path), app)) {
        case ProjectLoadOutcome::Loaded:
            return true;
        case ProjectLoadOutcome::NotFound:
            error = "project file not found: " + path;
            return false;
        case ProjectLoadOutcome::Failed:
            // Failed, or any other outcome, is reported as damaged or not a project file.
            break;
    }
    error = "the project file could not be read (damaged or not a project file): " + path;
    return false;
}

bool saveProjectFile(const std::string& path, Application& app, std::string& error) {
    // SaveProjectFile gives only success or failure, so the message can add no detail.
    if (SaveProjectFile(std::filesystem::path(path), app)) return true;
    error = "the project file could not be written: " + path;
    return false;
}

}  // namespace tarnwick::cli
