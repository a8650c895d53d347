/*
 * Turns a system error number into a WorkbookError. Missing files, lack of memory and access
 * failures get their own numbers, and any other errno becomes a device I/O error carrying
 * strerror's text.
 */
#include "lists/workbook/WorkbookError.h"

#include <cerrno>
#include <cstring>

namespace tarnwick::workbook {

WorkbookError systemError(int err) {
    switch (err) {
        case ENOENT:
            return {kErrFileNotFound, "File not found"};
        case ENOMEM:
            return {kErrOutOfMemory, "Out of memory"};
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTDIR:
        case EBUSY:
        case ETXTBSY:
            return {kErrPathAccess, "Path/File access error"};
        default:
            return {kErrDeviceIO, std::string("Device I/O error (") + std::strerror(err) + ")"};
    }
}

std::optional<WorkbookError> workbookError(std::error_code ec) {
    // An empty code means the call succeeded, so there is no error to report.
    if (!ec) return std::nullopt;
    return systemError(ec.value());
}

}  // namespace tarnwick::workbook
