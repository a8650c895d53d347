#include "run/RunWalk.h"

#include <filesystem>
#include <system_error>

#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "model/clsProjectWord.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"

namespace tarnwick {

namespace {

// Visual Basic's "Path/File access error".
constexpr long kErrNotARegularFile = 75;

RoutineLog walkLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "WordConnector", true);
}

bool counts(WalkPass pass) {
    return pass != WalkPass::Process;
}

bool handsOn(WalkPass pass) {
    return pass != WalkPass::Count;
}

// Only the counting walk of one job goes on through a stop: the run ends
// after it, before a document is opened.
bool stopped(WalkPass pass) {
    return pass != WalkPass::Count && gCancelRun;
}

void logUnlistableFolder(const char* routine, const std::exception& e) {
    auto log = walkLog(routine);
    log.step(10);
    log.fail(e);
}

// An entry named like a document that is no regular file: opening it could
// block the run for good.
void logOtherEntries(const FolderListing& listing, const std::u16string& pattern) {
    for (const auto& path : listing.other) {
        if (!CheckFileExt(path, pattern)) continue;
        auto log = walkLog("getFolders");
        log.step(20);
        log.fail(kErrNotARegularFile,
                 "Not a regular file (a FIFO, socket, device or dangling link); skipped: " + text::toUtf8(path));
    }
}

bool isNonEmptyFile(const std::u16string& path) {
    std::error_code ec;
    const auto p = toPath(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    const auto size = std::filesystem::file_size(p, ec);
    return !ec && size > 0;
}

}  // namespace

int32_t walkFolder(const std::u16string& folder, const RunWalk& walk) {
    if (stopped(walk.pass)) return 0;
    const clsProjectWord& project = walk.project;
    FolderListing listing;
    try {
        listing = listFolder(folder);
    } catch (const std::exception& e) {
        if (counts(walk.pass)) logUnlistableFolder("getFilesCount", e);
        if (handsOn(walk.pass)) logUnlistableFolder("getFolders", e);
        return 0;
    }
    if (handsOn(walk.pass)) logOtherEntries(listing, project.FileType);
    int32_t found = 0;
    for (auto& file : listing.files) {
        if (stopped(walk.pass)) return found;
        if (CheckFileExt(file, project.FileType) && walk.shard.takes(file, project.StartFolder)) {
            const bool owner = isOwnerFileName(fileNameOf(file));
            if (!owner) ++found;
            if (handsOn(walk.pass)) walk.take({std::move(file), owner});
        }
        if (walk.between) walk.between();
    }
    if (!project.IncudeSubFolder) return found;
    for (const auto& sub : listing.subfolders) {
        if (stopped(walk.pass)) return found;
        found += walkFolder(sub, walk);
        if (walk.between) walk.between();
    }
    return found;
}

int32_t walkList(const std::vector<std::u16string>& paths, const RunWalk& walk) {
    int32_t found = 0;
    for (const auto& path : paths) {
        if (stopped(walk.pass)) break;
        try {
            if (walk.shard.takes(path, {}) && isNonEmptyFile(path)) {
                ++found;
                if (handsOn(walk.pass)) walk.take({path, false});
                if (walk.between) walk.between();
            }
        } catch (...) {
        }
    }
    return found;
}

bool walkRun(const clsProjectWord& project, const Shard& shard, const std::function<void(RunItem&&)>& take,
             int32_t& totalFiles) {
    const RunWalk walk{project, shard, WalkPass::Both, take, {}};
    totalFiles = 0;
    if (project.IsScanFolder) {
        totalFiles = walkFolder(project.StartFolder, walk);
        return true;
    }
    const auto paths = GetFilePaths(project.GetFileNameFromTextFile);
    if (!paths) return false;
    totalFiles = walkList(*paths, walk);
    return true;
}

std::optional<std::vector<RunItem>> planRun(const clsProjectWord& project, int32_t& totalFiles, const Shard& shard) {
    std::vector<RunItem> items;
    if (!walkRun(
            project, shard, [&items](RunItem&& item) { items.push_back(std::move(item)); }, totalFiles))
        return std::nullopt;
    return items;
}

}  // namespace tarnwick
