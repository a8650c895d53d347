#pragma once
// Writes a sheet as an Excel 97-2003 workbook: BIFF8 records (workbook
// globals, one worksheet "Sheet1", a shared-string table, text and logical
// cells) in the "Workbook" stream of an OLE2 compound file.
//
//   std::vector<uint8_t> bytes;
//   if (auto err = encodeXls(sheet, bytes)) { /* log err->description */ }
//
// Limits of the format, reported as errors: 65,536 rows, 256 columns, 32,767
// characters per text. Numbers are written as numbers.
#include <cstdint>
#include <optional>
#include <vector>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

inline constexpr uint32_t kXlsMaxRows = 65536;
inline constexpr uint32_t kXlsMaxColumns = 256;
inline constexpr size_t kXlsMaxTextLength = 32767;

// The bare BIFF8 "Workbook" stream.
std::optional<WorkbookError> encodeBiff8(const Sheet& sheet, std::vector<uint8_t>& stream);
// The stream in its compound file: the bytes of an .xls file.
std::optional<WorkbookError> encodeXls(const Sheet& sheet, std::vector<uint8_t>& file);

}  // namespace tarnwick::workbook
