#pragma once
// Replacing a file whole: the new content goes to a temporary file beside
// the target, which then takes the target's name in one rename. A failure on
// the way leaves the target as it was and removes the temporary file. A
// replaced file keeps its permission bits; a new one gets the usual ones
// (0666 less the umask).
//
//   if (auto err = replaceFileWith(path, bytes)) { /* log err */ }
//
//   SiblingTempFile tmp(path);           // for writers that want a file name
//   if (auto err = tmp.create()) ...
//   write into tmp.path() ...
//   if (auto err = tmp.commit()) ...     // renames over path
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

class SiblingTempFile {
public:
    explicit SiblingTempFile(std::filesystem::path target) : mTarget(std::move(target)) {}
    ~SiblingTempFile();
    SiblingTempFile(const SiblingTempFile&) = delete;
    SiblingTempFile& operator=(const SiblingTempFile&) = delete;

    std::optional<WorkbookError> create();
    const std::filesystem::path& path() const { return mTemp; }
    // Sets the permission bits, flushes the file to disk and renames it over the target.
    std::optional<WorkbookError> commit();

private:
    std::filesystem::path mTarget;
    std::filesystem::path mTemp;
    bool mCommitted = false;
};

std::optional<WorkbookError> replaceFileWith(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// The error of a failed system call on a path (errno).
WorkbookError systemError(int err);

}  // namespace tarnwick::workbook
