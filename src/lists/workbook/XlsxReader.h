#pragma once
// Reads the first worksheet of an Office Open XML workbook (.xlsx) through
// the document engine's package reader and pugixml: shared strings (rich text flattened), inline strings,
// Booleans, numbers, formula results and error values as text. Transitional
// and strict files both read; part sizes are bounded, so a zip bomb is an
// error, not an exhausted machine.
//
//   Sheet sheet;
//   if (auto err = readXlsxBytes(bytes, sheet)) { /* damaged, encrypted, not a workbook */ }
#include <cstdint>
#include <optional>
#include <span>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

std::optional<WorkbookError> readXlsxBytes(std::span<const uint8_t> bytes, Sheet& out);

// "_x000D_" and the like, as workbook texts escape characters XML cannot hold.
std::u16string decodeXstring(std::u16string_view s);

}  // namespace tarnwick::workbook
