#include "run/FileSelection.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/ErrorLog.h"
#include "base/TextCompare.h"
#include "base/Utf.h"
#include "model/clsProjectWord.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Visual Basic's "Path/File access error".
constexpr long kErrNotARegularFile = 75;

RoutineLog moduleLog(const char* routine) {
    return RoutineLog(routine, Origin::Module, "modTarnwick");
}

std::vector<std::u16string> splitAt(std::u16string_view text, std::u16string_view separator) {
    std::vector<std::u16string> pieces;
    size_t from = 0;
    for (;;) {
        size_t at = text.find(separator, from);
        if (at == std::u16string_view::npos) {
            pieces.emplace_back(text.substr(from));
            return pieces;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

void removeAll(std::u16string& s, std::u16string_view what) {
    for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

}  // namespace

std::u16string fileNameOf(const std::u16string& vPath) {
    size_t slash = vPath.rfind(u'/');
    return slash == std::u16string::npos ? vPath : vPath.substr(slash + 1);
}

bool isOwnerFileName(std::u16string_view name) {
    return name.size() >= 2 && name.substr(0, 2) == u"~$";
}

std::u16string GetFileExts(const std::u16string& vPath) {
    std::u16string name = fileNameOf(vPath);
    size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

bool CheckFileExt(const std::u16string& vPath, const std::u16string& vPattern) {
    auto log = moduleLog("CheckFileExt");
    try {
        log.step(10);
        const std::u16string ext = GetFileExts(vPath);
        log.step(20);
        const auto pieces = splitAt(vPattern, vPattern.find(u';') != std::u16string::npos ? u";" : u"*.");
        log.step(30);
        bool found = false;
        for (std::u16string piece : pieces) {
            if (piece.empty()) continue;
            removeAll(piece, u"*.");
            if (text::equalsIgnoringCase(piece, ext)) found = true;
        }
        return found;
    } catch (const std::exception& e) {
        log.fail(e);
        return false;
    }
}

std::optional<std::vector<std::u16string>> GetFilePaths(const std::u16string& vListFile) {
    auto log = moduleLog("GetFilePaths");
    try {
        log.step(10);
        std::ifstream in(toPath(vListFile), std::ios::binary);
        if (!in) throw std::runtime_error("File not found");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty()) return std::nullopt;
        log.step(20);
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
        // Each line names a file: its bytes are the name, whatever they decode as.
        const std::u16string text = nativeBytesToText(bytes);
        log.step(30);
        std::vector<std::u16string> kept;
        size_t from = 0;
        while (from <= text.size()) {
            size_t end = text.find_first_of(u"\r\n", from);
            if (end == std::u16string::npos) end = text.size();
            std::u16string line = text.substr(from, end - from);
            if (CheckFileExt(line, std::u16string(kListFileExtensions))) kept.push_back(std::move(line));
            if (end == text.size()) break;
            from = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
        }
        log.step(40);
        if (kept.empty()) return std::nullopt;
        return kept;
    } catch (const std::exception& e) {
        log.fail(e);
        return std::nullopt;
    }
}

FolderListing listFolder(const std::u16string& vFolder) {
    FolderListing listing;
    std::vector<fs::path> files, folders, other;
    for (const fs::directory_entry& entry : fs::directory_iterator(toPath(vFolder))) {
        // The entry's type comes with the listing where the file system gives
        // it, so a folder of documents costs no call per file; a link is
        // followed to what it names, and a link to a folder is not walked.
        std::error_code ec;
        const bool link = entry.is_symlink(ec);
        if (ec) continue;
        if (!link && entry.is_directory(ec)) {
            folders.push_back(entry.path());
            continue;
        }
        bool regular = false;
        if (link) {
            // A dangling link is neither and goes with the other entries.
            const fs::file_type target = entry.status(ec).type();
            if (target == fs::file_type::directory) continue;
            regular = target == fs::file_type::regular;
        } else {
            regular = entry.is_regular_file(ec);
            if (ec) continue;
        }
        (regular ? files : other).push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    std::sort(other.begin(), other.end());
    for (const auto& p : files) listing.files.push_back(fromPath(p));
    for (const auto& p : folders) listing.subfolders.push_back(fromPath(p));
    for (const auto& p : other) listing.other.push_back(fromPath(p));
    return listing;
}

void logUnlistableFolder(const char* routine, const std::exception& e) {
    RoutineLog log(routine, Origin::ClassModule, "WordConnector", true);
    log.step(10);
    log.fail(e);
}

void logNotARegularFile(const std::u16string& vPath) {
    RoutineLog log("getFolders", Origin::ClassModule, "WordConnector", true);
    log.step(20);
    log.fail(kErrNotARegularFile,
             "Not a regular file (a FIFO, socket, device or dangling link); skipped: " + text::toUtf8(vPath));
}

void logOtherEntries(const FolderListing& listing, const std::u16string& vPattern) {
    for (const auto& path : listing.other)
        if (CheckFileExt(path, vPattern)) logNotARegularFile(path);
}

namespace {

void planFolder(const std::u16string& folder, const clsProjectWord& project, const Shard& shard,
                std::vector<RunItem>& items, int32_t& totalFiles) {
    FolderListing listing;
    try {
        listing = listFolder(folder);
    } catch (const std::exception& e) {
        // The lines the counting walk and the processing walk of one job write.
        logUnlistableFolder("getFilesCount", e);
        logUnlistableFolder("getFolders", e);
        return;
    }
    logOtherEntries(listing, project.FileType);
    for (const auto& file : listing.files) {
        if (!CheckFileExt(file, project.FileType) || !shard.takes(file, project.StartFolder)) continue;
        const bool owner = isOwnerFileName(fileNameOf(file));
        items.push_back({file, owner});
        if (!owner) ++totalFiles;
    }
    if (!project.IncudeSubFolder) return;
    for (const auto& sub : listing.subfolders) planFolder(sub, project, shard, items, totalFiles);
}

}  // namespace

std::optional<std::vector<RunItem>> planRun(const clsProjectWord& project, int32_t& totalFiles, const Shard& shard) {
    totalFiles = 0;
    std::vector<RunItem> items;
    if (project.IsScanFolder) {
        planFolder(project.StartFolder, project, shard, items, totalFiles);
        return items;
    }
    auto paths = GetFilePaths(project.GetFileNameFromTextFile);
    if (!paths) return std::nullopt;
    for (const auto& path : *paths) {
        if (!shard.takes(path, {})) continue;
        std::error_code ec;
        const auto size = fs::file_size(toPath(path), ec);
        if (!ec && size > 0) {
            items.push_back({path, false});
            ++totalFiles;
        }
    }
    return items;
}

}  // namespace tarnwick
