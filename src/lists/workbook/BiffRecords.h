#pragma once
// What FreeXL does not hand over faithfully, taken from the records of the
// workbook's own stream and applied to the cells FreeXL has read:
// - logical cells (FreeXL gives the integers 0 and 1): BOOLERR records;
// - texts of the shared-string table (FreeXL misreads a string that runs
//   over more than one CONTINUE record): LABELSST records.
// The records come from outside: anything unexpected in them leaves the
// cells as FreeXL read them.
#include <string_view>

#include "lists/workbook/Sheet.h"

namespace tarnwick::workbook {

// fileBytes: the whole .xls file (the compound file holding the stream).
void restoreFromRecords(std::string_view fileBytes, Sheet& sheet);

}  // namespace tarnwick::workbook
