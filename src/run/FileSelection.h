#pragma once
// Choosing the documents of a run: the extension test shared by the folder
// scan and the path list, the path-list reader, and the folder listing both
// folder walks use (so the counting walk, the processing walk and a
// parallel run see the same files in the same order).
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/DocumentFormats.h"
#include "run/NativePath.h"
#include "run/Shard.h"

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
// The usable lines of a path list (lines ending in CR LF, LF or CR; UTF-8,
// else Windows-1252); nullopt when the file yields none or cannot be read.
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

// The error-log lines of the processing walk, shared by every way a run
// walks a folder so that one job and many write the same lines: a folder
// that cannot be listed (under the walk's routine name), and an entry named
// like a document that is no regular file.
void logUnlistableFolder(const char* routine, const std::exception& e);
void logNotARegularFile(const std::u16string& vPath);
// The entries of a listing that are not files but match the pattern: each
// gets its error-log line.
void logOtherEntries(const FolderListing& listing, const std::u16string& vPattern);

// A document of a run in run order: a file to process, or an owner file that
// is only reported among the errors.
struct RunItem {
    std::u16string path;
    bool ownerFile = false;
};

// The documents of a run as the processing walks take them, each handed to
// `take` as soon as its folder has been listed, so that a run split over
// several workers starts before the walk of a large tree ends. totalFiles
// gets the count the progress display uses (complete once the walk has
// returned). A stop (gCancelRun) ends the walk: a tree on a slow file server
// can take long to walk. False when a path list yields nothing. Only the
// documents of the shard are taken and counted.
bool walkRun(const clsProjectWord& project, const Shard& shard, const std::function<void(RunItem&&)>& take,
             int32_t& totalFiles);
// The same, gathered; nullopt when a path list yields nothing.
std::optional<std::vector<RunItem>> planRun(const clsProjectWord& project, int32_t& totalFiles,
                                            const Shard& shard = {});

}  // namespace tarnwick
