// Fuzzes the text forms of a list file: decoding, splitting into cells with
// either separator, and the list rules over the cells.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "lists/ImportList.h"
#include "lists/ListLayout.h"
#include "lists/workbook/TextTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::u16string text = tarnwick::workbook::decodeTextFile({data, size});
    for (const char16_t separator : {u',', u'\t'}) {
        const auto sheet = tarnwick::workbook::parseTextTable(text, separator);
        // As the import does: rows are looked at only in a table of 16 columns.
        if (sheet.usedColumns() != tarnwick::kListColumns || tarnwick::CheckColumnHeading(sheet)) continue;
        for (const auto& [row, cells] : sheet.rows()) {
            auto entry = std::make_unique<tarnwick::Entry>();
            (void)tarnwick::checkValue(sheet, entry, row);
        }
    }
    return 0;
}
