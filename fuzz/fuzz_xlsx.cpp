// Fuzzes the .xlsx reader (zip package, relationships, shared strings, sheet).
#include <cstddef>
#include <cstdint>

#include "lists/workbook/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tarnwick::workbook::Sheet sheet;
    (void)tarnwick::workbook::readXlsxBytes({data, size}, sheet);
    return 0;
}
