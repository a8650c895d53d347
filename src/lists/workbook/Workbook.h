#pragma once
// The workbook layer: what the list files need of a spreadsheet program.
// Open a file and take its first worksheet (used range from A1, each cell as
// text); or write one sheet of texts and logicals to a new file.
//
//   Sheet sheet;
//   if (auto err = openFirstSheet(path, Format::Xls, sheet)) { /* log err */ }
//   sheet.usedColumns(); sheet.cellText(1, 1);
//
//   Sheet out; out.setText(1, 1, u"Find What"); out.setLogical(2, 4, true);
//   if (auto err = saveSheet(path, Format::Csv, out)) { /* log err */ }
//
// Formats: .xls (FreeXL; written as BIFF8 in an OLE2 compound file), .xlsx
// (the engine's package reader + pugixml; written with libxlsxwriter), .csv and .tab (see
// TextTable.h). Every failure is an error value; a written file replaces the
// target whole or not at all.
#include <filesystem>
#include <optional>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

enum class Format { Xls, Xlsx, Csv, Tab };

std::optional<WorkbookError> openFirstSheet(const std::filesystem::path& path, Format format, Sheet& out);
std::optional<WorkbookError> saveSheet(const std::filesystem::path& path, Format format, const Sheet& sheet);

// Reads a whole file, refusing one larger than maxBytes.
std::optional<WorkbookError> readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                                           size_t maxBytes);

}  // namespace tarnwick::workbook
