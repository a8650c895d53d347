#pragma once
// Failures of the workbook layer, returned as values: a number and a
// description, logged by the list routines as any trapped failure is.
#include <string>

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

}  // namespace tarnwick::workbook
