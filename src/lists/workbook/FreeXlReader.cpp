/*
 * Reads the first worksheet of an .xls file into a Sheet through the dynamically loaded FreeXL.
 * FreeXlHandle closes the workbook handle on every return path, and freexlError maps FreeXL return
 * codes to WorkbookError values. The read opens the file and refuses a workbook that is
 * password-protected or has no sheet. It then selects worksheet 0 and visits every cell within its
 * dimensions, turning 0-based indices into the Sheet's 1-based ones.
 */
#include "lists/workbook/FreeXlReader.h"

#include <string>

#include "base/Utf.h"
#include "lists/workbook/FreeXlLibrary.h"

namespace tarnwick::workbook {
namespace {

// Owns the handle that freexl_open fills in. It keeps a reference to the function table, so the
// table must outlive the handle.
class FreeXlHandle {
public:
    explicit FreeXlHandle(const FreeXlFunctions& xl) : mXl(xl) {}
    ~FreeXlHandle() {
        if (mHandle) mXl.freexl_close(mHandle);
    }
    const void** out() { return &mHandle; }
    const void* get() const { return mHandle; }

private:
    const FreeXlFunctions& mXl;
    const void* mHandle = nullptr;
};

WorkbookError freexlError(int code) {
    if (code == FREEXL_INSUFFICIENT_MEMORY) return {kErrOutOfMemory, "Out of memory"};
    if (code == FREEXL_FILE_NOT_FOUND) return {kErrFileNotFound, "File not found"};
    return {kErrWorkbook, "The file is not a readable Excel workbook (FreeXL error " + std::to_string(code) + ")"};
}

}  // namespace

std::optional<WorkbookError> readWithFreeXl(const std::filesystem::path& path, Sheet& out) {
    // Cleared first so that cells from an earlier use of out never mix with this read.
    out = Sheet{};
    const FreeXlLibrary& library = freeXlLibrary();
    if (!library.loaded) return WorkbookError{kErrWorkbook, library.error};
    const FreeXlFunctions& xl = library.functions;
    FreeXlHandle handle(xl);
    if (int rc = xl.freexl_open(path.c_str(), handle.out()); rc != FREEXL_OK) return freexlError(rc);

    unsigned int info = 0;
    if (xl.freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return WorkbookError{kErrWorkbook, "The workbook is protected by a password"};
    if (xl.freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return WorkbookError{kErrWorkbook, "The workbook holds no worksheet"};
    if (int rc = xl.freexl_select_active_worksheet(handle.get(), 0); rc != FREEXL_OK) return freexlError(rc);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (int rc = xl.freexl_worksheet_dimensions(handle.get(), &rows, &columns); rc != FREEXL_OK) return freexlError(rc);

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (int rc = xl.freexl_get_cell_value(handle.get(), r, c, &value); rc != FREEXL_OK) return freexlError(rc);
            // FreeXL counts from 0 and Sheet from 1, so FreeXL cell (0, 0) becomes A1 at (1, 1).
            const uint32_t row = r + 1;
            const uint32_t column = c + 1u;
            switch (value.type) {
                case FREEXL_CELL_INT:
                    out.setNumber(row, column, value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    out.setNumber(row, column, value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    // Dates and times arrive from FreeXL already as text and are stored as text. A
                    // null text pointer becomes an empty text, which is still stored as a text
                    // cell.
                    out.setText(row, column, value.value.text_value ? text::fromUtf8(value.value.text_value) : u"");
                    break;
                // Other types, empty cells among them, add nothing. Logical cells arrive as
                // FREEXL_CELL_INT and are stored as numbers above.
                default:
                    break;
            }
        }
    }
    return std::nullopt;
}

}  // namespace tarnwick::workbook
