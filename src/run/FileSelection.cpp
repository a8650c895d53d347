#include "run/FileSelection.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/ErrorLog.h"
#include "base/TextCompare.h"
#include "base/Utf.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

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

std::optional<std::vector<std::u16string>> readPathList(const std::u16string& vListFile, std::string& error) {
    error.clear();
    const std::string name = textToNativeBytes(vListFile);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno == ENOENT ? "File not found" : std::generic_category().message(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Checked on the open file: a FIFO would block the read for good.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return std::nullopt;
    }
    std::vector<std::u16string> kept;
    const std::u16string& extensions = documentExtensions();
    std::string line;
    size_t lineNumber = 1;
    bool lastWasCr = false;
    const auto endLine = [&]() -> bool {
        if (line.find('\0') != std::string::npos) {
            error = "line " + std::to_string(lineNumber) + " holds a NUL byte, which no path can";
            return false;
        }
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        // Each line names a file: its bytes are the name, whatever they decode as.
        std::u16string path = nativeBytesToText(line);
        if (CheckFileExt(path, extensions)) kept.push_back(std::move(path));
        line.clear();
        ++lineNumber;
        return true;
    };
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::generic_category().message(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        for (ssize_t k = 0; k < n; ++k) {
            const char c = buffer[k];
            if (c == '\n' && lastWasCr) {  // the LF of a CR LF
                lastWasCr = false;
                continue;
            }
            lastWasCr = c == '\r';
            if (c == '\r' || c == '\n') {
                if (!endLine()) return std::nullopt;
                continue;
            }
            line += c;
            if (line.size() > kMaxPathBytes) {
                error = "line " + std::to_string(lineNumber) + " is longer than a path can be";
                return std::nullopt;
            }
        }
    }
    if (!line.empty() && !endLine()) return std::nullopt;
    return kept;
}

std::optional<std::vector<std::u16string>> GetFilePaths(const std::u16string& vListFile) {
    auto log = moduleLog("GetFilePaths");
    try {
        log.step(10);
        std::string error;
        auto kept = readPathList(vListFile, error);
        if (!kept) throw std::runtime_error(error);
        log.step(40);
        if (kept->empty()) return std::nullopt;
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

}  // namespace tarnwick
