#pragma once
// The cells of an Excel workbook's first worksheet as FreeXL reads them, in
// this process: texts as texts, numbers as numbers, dates and times as
// their ISO text. FreeXL crashes on some files, so the programs call this
// only in the reader process (XlsReader.h); logical cells and long shared
// strings still need the corrections of BiffRecords.h.
#include <filesystem>
#include <optional>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

std::optional<WorkbookError> readWithFreeXl(const std::filesystem::path& path, Sheet& out);

}  // namespace tarnwick::workbook
