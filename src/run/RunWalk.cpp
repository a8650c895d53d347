#include "run/RunWalk.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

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

// Why a document that is no regular file is never opened: a FIFO or a
// device could block the run for good or never end.
constexpr std::u16string_view kNotARegularFile = u"not a regular file";
constexpr std::u16string_view kFileNotFound = u"File not found";

// An entry named like a document that is no regular file.
void logOtherEntries(const FolderListing& listing, const std::u16string& pattern) {
    for (const auto& path : listing.other) {
        if (!CheckFileExt(path, pattern)) continue;
        auto log = walkLog("getFolders");
        log.step(20);
        log.fail(kErrNotARegularFile,
                 "Not a regular file (a FIFO, socket, device or dangling link); not opened: " + text::toUtf8(path));
    }
}

// A folder's entries in name order, each with whether it is a regular file.
std::vector<std::pair<std::u16string, bool>> inNameOrder(FolderListing& listing) {
    std::vector<std::pair<std::u16string, bool>> entries;
    entries.reserve(listing.files.size() + listing.other.size());
    for (auto& file : listing.files) entries.emplace_back(std::move(file), true);
    if (listing.other.empty()) return entries;
    for (auto& path : listing.other) entries.emplace_back(std::move(path), false);
    // Both lists come sorted by the bytes of their names, as the listing sorts.
    std::inplace_merge(
        entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(listing.files.size()), entries.end(),
        [](const auto& a, const auto& b) { return textToNativeBytes(a.first) < textToNativeBytes(b.first); });
    return entries;
}

// The files a path list has named so far, each by its path with every link
// resolved: another line that leads to one of them, however spelt or
// linked, names the same document. (Not by inode: a saved document is a
// new file.)
using ListedFiles = std::map<std::string, std::u16string>;

// What a line of a path list hands on: a document, or one reported among the
// failures unopened (missing, not a regular file, listed before); nothing
// for an empty file. Only looked at, never opened: opening a FIFO would block.
std::optional<RunItem> listedDocument(const std::u16string& path, ListedFiles& listed) {
    const std::string bytes = textToNativeBytes(path);
    struct stat st {};
    // A user who listed a document expects to hear that it is not there.
    if (::stat(bytes.c_str(), &st) != 0) return RunItem{path, false, std::u16string(kFileNotFound)};
    if (!S_ISREG(st.st_mode)) return RunItem{path, false, std::u16string(kNotARegularFile)};
    if (st.st_size == 0) return std::nullopt;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(bytes.c_str(), nullptr), &std::free);
    if (!resolved) return RunItem{path, false, std::u16string(kFileNotFound)};  // gone meanwhile
    const auto [earlier, added] = listed.try_emplace(resolved.get(), path);
    if (!added)
        return RunItem{path, false,
                       u"listed twice: the same document as the earlier line " + earlier->second + u"; processed once"};
    return RunItem{path};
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
    for (auto& [file, regular] : inNameOrder(listing)) {
        if (stopped(walk.pass)) return found;
        if (CheckFileExt(file, project.FileType) && walk.shard.takes(file, project.StartFolder)) {
            RunItem item{std::move(file)};
            if (!regular)
                item.refusal = kNotARegularFile;
            else
                item.ownerFile = isOwnerFileName(fileNameOf(item.path));
            if (!item.ownerFile) ++found;
            if (handsOn(walk.pass)) walk.take(std::move(item));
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
    // Before the shard's choice: a document listed twice is one document
    // whichever shards its lines fall in.
    ListedFiles listed;
    for (const auto& path : paths) {
        if (stopped(walk.pass)) break;
        try {
            auto item = listedDocument(path, listed);
            if (item && walk.shard.takes(path, {})) {
                ++found;
                if (handsOn(walk.pass)) walk.take(std::move(*item));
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
