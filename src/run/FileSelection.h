#pragma once
// Choosing the documents of a run: the extension test shared by the folder
// scan and the path list, the path-list reader, and the folder listing every
// walk of a run uses (see RunWalk.h), so that all see the same files in the
// same order.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DocumentFormats.h"
#include "run/NativePath.h"

namespace tarnwick {

class clsProjectWord;

// The pattern a new project and the command line start with: the first File Type group.
inline const std::u16string& defaultFileType() {
    return fileTypePatterns().front();
}

// The extension of the path's file name without the dot; empty when none.
std::u16string GetFileExts(const std::u16string& vPath);
// True when the path's extension is one of the pattern's ("*.doc;*.dot" or
// "doc;dot" or "*.doc"), ignoring letter case.
bool CheckFileExt(const std::u16string& vPath, const std::u16string& vPattern);
// The longest path the system takes (PATH_MAX), in bytes.
inline constexpr size_t kMaxPathBytes = 4096;
// The usable lines of a path list (lines ending in CR LF, LF or CR; each
// line's bytes are the name), read line by line: nullopt with the reason in
// error when the file is missing, is no regular file, or has a line with a
// NUL byte or longer than a path can be (the reason names the line). An empty
// vector when no line names a document.
std::optional<std::vector<std::u16string>> readPathList(const std::u16string& vListFile, std::string& error);
// The same for a run: a failure goes to the error log; nullopt also when the
// file yields no path.
std::optional<std::vector<std::u16string>> GetFilePaths(const std::u16string& vListFile);

// An owner file: Word's "~$" marker of a document open elsewhere.
bool isOwnerFileName(std::u16string_view name);

// The text after the last "/" (the whole text when there is none).
std::u16string fileNameOf(const std::u16string& vPath);

// One folder, listed once: its files and its subfolders, each sorted by name
// (the file system lists in no useful order). Only regular files (and
// symbolic links to them, kept under the link's path) are files; FIFOs,
// sockets, devices and dangling links are set apart in `other`, since opening
// one could block a run for good. Symbolic links to folders are not
// followed, so a link cycle cannot make a walk endless. Throws
// std::filesystem::filesystem_error when the folder cannot be listed.
struct FolderListing {
    std::vector<std::u16string> files;
    std::vector<std::u16string> subfolders;
    std::vector<std::u16string> other;
};
FolderListing listFolder(const std::u16string& vFolder);

}  // namespace tarnwick
