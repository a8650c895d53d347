#pragma once
// Writes a sheet as an Office Open XML workbook (.xlsx) with libxlsxwriter:
// one worksheet "Sheet1", texts as shared strings, logicals as Booleans,
// numbers as numbers. The file replaces the target whole (see base/AtomicFile.h).
//
//   if (auto err = writeXlsx(path, sheet)) { /* log err */ }
#include <filesystem>
#include <optional>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

std::optional<WorkbookError> writeXlsx(const std::filesystem::path& target, const Sheet& sheet);

}  // namespace tarnwick::workbook
