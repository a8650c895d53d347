#pragma once
// What the .xls reader process hands back on its standard output: the
// sheet's text and number cells, or the error it met, as a stream of tagged
// items with little-endian fields, ended by an end item. The reading side
// trusts nothing in it: a process that crashed half-way leaves a stream cut
// short, which is an error, never a partial sheet.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/WorkbookError.h"

namespace tarnwick::workbook {

std::vector<uint8_t> encodeSheetTransfer(const std::optional<WorkbookError>& err, const Sheet& sheet);
// The error handed over, or kReaderFailed for a stream that is not whole.
std::optional<WorkbookError> decodeSheetTransfer(std::span<const uint8_t> bytes, Sheet& out);

// Whatever went wrong with the reader process itself (it crashed, hung or
// answered nonsense).
extern const WorkbookError kReaderFailed;

}  // namespace tarnwick::workbook
