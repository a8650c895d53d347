#pragma once
// Reads the first worksheet of an Excel workbook (.xls, BIFF5 to BIFF8).
//
//   Sheet sheet;
//   if (auto err = readXls(path, sheet)) { /* damaged, encrypted, unreadable */ }
//
// Texts come in as texts, numbers as numbers, logical cells as logicals,
// dates and times as their ISO text. A workbook protected by a password is
// an error (its cells cannot be read).
//
// FreeXL (FreeXlReader.h) reads the cells in a process of its own, the
// helper program kXlsReaderProgram, so a file that crashes or hangs it is an
// error; this process then applies the corrections taken from the
// workbook's own records (BiffRecords.h).
#include <filesystem>
#include <optional>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

// The helper program's name (base/Paths.h helperProgram); it takes the
// workbook's path as its one argument and answers on its standard output
// (SheetTransfer.h).
inline constexpr const char* kXlsReaderProgram = "tarnwick-xls-reader";

std::optional<WorkbookError> readXls(const std::filesystem::path& path, Sheet& out);

}  // namespace tarnwick::workbook
