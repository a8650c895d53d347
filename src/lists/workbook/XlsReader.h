#pragma once
// Reads the first worksheet of an Excel workbook (.xls, BIFF5 to BIFF8)
// with FreeXL.
//
//   Sheet sheet;
//   if (auto err = readXls(path, sheet)) { /* damaged, encrypted, unreadable */ }
//
// Texts come in as texts, numbers as numbers, logical cells as logicals,
// dates and times as their ISO text. A workbook protected by a password is
// an error (its cells cannot be read). Logical cells and shared-string texts
// are taken from the workbook's own records, which FreeXL reads as numbers
// and (past two records) wrongly.
#include <filesystem>
#include <optional>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

// FreeXL runs in a child process, so a file that crashes it is an error.
std::optional<WorkbookError> readXls(const std::filesystem::path& path, Sheet& out);
// FreeXL in this process, without the corrections taken from the records
// (for the fuzz target, which wants FreeXL's faults in plain sight).
std::optional<WorkbookError> readXlsInProcess(const std::filesystem::path& path, Sheet& out);
// The corrections taken from the workbook's records (logical cells, shared
// strings) applied to cells FreeXL has read; part of readXls.
void restoreFromRecords(const std::filesystem::path& path, Sheet& sheet);

}  // namespace tarnwick::workbook
