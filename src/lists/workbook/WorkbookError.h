#pragma once
// Failures of the workbook layer, returned as values: a number and a
// description, logged by the list routines as any trapped failure is.
#include <optional>
#include <string>
#include <system_error>

namespace tarnwick::workbook {

enum WorkbookErrorNumber : long {
    kErrOutOfMemory = 7,
    kErrFileNotFound = 53,
    kErrDeviceIO = 57,
    kErrPathAccess = 75,
    kErrWorkbook = 1004,  // the workbook could not be read or written (detail in the description)
};

struct WorkbookError {
    long number = kErrWorkbook;
    std::string description;
};

// The error of a failed system call on a path (errno).
WorkbookError systemError(int err);
// The same for a failure the file layer reports; nothing when there is none.
std::optional<WorkbookError> workbookError(std::error_code ec);

}  // namespace tarnwick::workbook
