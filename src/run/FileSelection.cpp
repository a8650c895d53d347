#include "run/FileSelection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/ErrorLog.h"
#include "base/TextCompare.h"
#include "base/Utf.h"
#include "model/clsProjectWord.h"
#include "run/RunFlags.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Visual Basic's "Path/File access error".
constexpr long kErrNotARegularFile = 75;

RoutineLog moduleLog(const char* routine) {
    return RoutineLog(routine, Origin::Module, "modTarnwick");
}

void removeAll(std::u16string& s, std::u16string_view what) {
    for (size_t at = s.find(what); at != std::u16string::npos; at = s.find(what, at)) s.erase(at, what.size());
}

enum class EntryKind { File, Folder, Other, Skipped };

// What a folder entry counts as. Its type comes with the listing where the
// file system gives it, so a folder of documents costs no call per file. A
// link is followed to what it names; a link to a folder is skipped (never
// walked), and a dangling link is one of the other entries.
EntryKind kindOf(int folder, const dirent& entry) {
    unsigned char type = entry.d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
        if (fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::Skipped;  // gone meanwhile
        if (S_ISLNK(st.st_mode))
            type = DT_LNK;
        else if (S_ISDIR(st.st_mode))
            type = DT_DIR;
        else if (S_ISREG(st.st_mode))
            type = DT_REG;
    }
    if (type == DT_DIR) return EntryKind::Folder;
    if (type == DT_LNK) {
        if (fstatat(folder, entry.d_name, &st, 0) != 0) return EntryKind::Other;
        if (S_ISDIR(st.st_mode)) return EntryKind::Skipped;
        return S_ISREG(st.st_mode) ? EntryKind::File : EntryKind::Other;
    }
    return type == DT_REG ? EntryKind::File : EntryKind::Other;
}

// The file name's extension without the dot, within the path itself.
std::u16string_view extensionOf(std::u16string_view path) {
    const size_t slash = path.rfind(u'/');
    const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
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
    return std::u16string(extensionOf(vPath));
}

bool CheckFileExt(const std::u16string& vPath, const std::u16string& vPattern) {
    // Asked for every file of a walk: the pattern's pieces are looked at in
    // place rather than split into new strings each time.
    auto log = moduleLog("CheckFileExt");
    try {
        log.step(10);
        const std::u16string_view ext = extensionOf(vPath);
        log.step(20);
        const std::u16string_view pattern = vPattern;
        const std::u16string_view separator = pattern.find(u';') != std::u16string_view::npos ? u";" : u"*.";
        log.step(30);
        for (size_t from = 0;;) {
            const size_t at = pattern.find(separator, from);
            const std::u16string_view piece =
                pattern.substr(from, at == std::u16string_view::npos ? std::u16string_view::npos : at - from);
            if (!piece.empty()) {
                // The piece without its "*." marks; most often one at its start.
                std::u16string_view bare = piece.starts_with(u"*.") ? piece.substr(2) : piece;
                std::u16string stripped;
                if (bare.find(u"*.") != std::u16string_view::npos) {
                    stripped = bare;
                    removeAll(stripped, u"*.");
                    bare = stripped;
                }
                if (text::equalsIgnoringCase(bare, ext)) return true;
            }
            if (at == std::u16string_view::npos) return false;
            from = at + separator.size();
        }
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
            if (CheckFileExt(line, documentExtensions())) kept.push_back(std::move(line));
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
    // Read with the system's own calls: the standard library's directory
    // iterator builds and parses a whole path object for every entry, and
    // its sort compares paths element by element, most of a walk's time. The
    // names of one folder sort the same way as their paths would.
    const std::string folder = textToNativeBytes(vFolder);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        const std::error_code error(errno, std::generic_category());
        throw fs::filesystem_error("directory iterator cannot open directory", toPath(vFolder), error);
    }
    struct Closer {
        DIR* dir;
        ~Closer() { closedir(dir); }
    } closer{dir};
    const int fd = dirfd(dir);
    std::vector<std::string> files, folders, other;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            if (errno == 0) break;
            const std::error_code error(errno, std::generic_category());
            throw fs::filesystem_error("directory iterator cannot advance", toPath(vFolder), error);
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        switch (kindOf(fd, *entry)) {
            case EntryKind::File:
                files.emplace_back(name);
                break;
            case EntryKind::Folder:
                folders.emplace_back(name);
                break;
            case EntryKind::Other:
                other.emplace_back(name);
                break;
            case EntryKind::Skipped:
                break;
        }
    }
    // The paths the standard library would make: the folder, a separator
    // unless it ends in one, and the name.
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    auto paths = [&prefix](std::vector<std::string>& names) {
        std::sort(names.begin(), names.end());
        std::vector<std::u16string> out;
        out.reserve(names.size());
        for (const std::string& name : names) out.push_back(nativeBytesToText(prefix + name));
        return out;
    };
    FolderListing listing;
    listing.files = paths(files);
    listing.subfolders = paths(folders);
    listing.other = paths(other);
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

void walkFolder(const std::u16string& folder, const clsProjectWord& project, const Shard& shard,
                const std::function<void(RunItem&&)>& take, int32_t& totalFiles) {
    if (gCancelRun) return;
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
    for (auto& file : listing.files) {
        if (gCancelRun) return;
        if (!CheckFileExt(file, project.FileType) || !shard.takes(file, project.StartFolder)) continue;
        const bool owner = isOwnerFileName(fileNameOf(file));
        if (!owner) ++totalFiles;
        take({std::move(file), owner});
    }
    if (!project.IncudeSubFolder) return;
    for (const auto& sub : listing.subfolders) walkFolder(sub, project, shard, take, totalFiles);
}

}  // namespace

bool walkRun(const clsProjectWord& project, const Shard& shard, const std::function<void(RunItem&&)>& take,
             int32_t& totalFiles) {
    totalFiles = 0;
    if (project.IsScanFolder) {
        walkFolder(project.StartFolder, project, shard, take, totalFiles);
        return true;
    }
    auto paths = GetFilePaths(project.GetFileNameFromTextFile);
    if (!paths) return false;
    for (auto& path : *paths) {
        if (gCancelRun) break;
        if (!shard.takes(path, {})) continue;
        std::error_code ec;
        const auto size = fs::file_size(toPath(path), ec);
        if (!ec && size > 0) {
            ++totalFiles;
            take({std::move(path), false});
        }
    }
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
