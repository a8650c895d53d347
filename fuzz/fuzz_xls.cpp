// Fuzzes the .xls reading done in the programs' own process: the compound
// file (libgsf) and our pass over the workbook records (shared strings,
// logical cells). FreeXL itself runs in the reader process in the product
// (readXls), where its faults cost an error and not the program; it is left
// out here, or every run would stop on its known memory errors.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lists/workbook/BiffRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Cells as FreeXL would have left them, so that every correction has a cell to correct.
    tarnwick::workbook::Sheet sheet;
    for (uint32_t r = 1; r <= 24; ++r)
        for (uint32_t c = 1; c <= 20; ++c) sheet.setNumber(r, c, 1);
    tarnwick::workbook::restoreFromRecords({reinterpret_cast<const char*>(data), size}, sheet);
    return 0;
}
