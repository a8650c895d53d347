/*
 * Writes a Sheet into a temporary file beside the target through the lazily loaded libxlsxwriter
 * functions, and commits it over the target only when every cell write and the workbook close
 * succeed. Size limits and a missing library are reported before any file is created. Cells go out
 * row by row, with 1-based sheet positions turned into 0-based library ones. The first write error
 * stops further writes, but the workbook is still closed and freed.
 */
#include "lists/workbook/XlsxWriter.h"

#include <string>

#include "base/AtomicFile.h"
#include "base/Utf.h"
#include "lists/workbook/XlsxWriterLibrary.h"

namespace tarnwick::workbook {
namespace {

constexpr uint32_t kMaxRows = 1048576;
constexpr uint32_t kMaxColumns = 16384;

// A failed allocation gets its own error code; every other code is reported with the library's own
// message text.
WorkbookError writerError(const XlsxWriterFunctions& lxw, lxw_error code) {
    if (code == LXW_ERROR_MEMORY_MALLOC_FAILED) return {kErrOutOfMemory, "Out of memory"};
    return {kErrWorkbook, std::string("The workbook could not be written: ") + lxw.lxw_strerror(code)};
}

// Excel's escape for text that would otherwise read as an escape: a literal
// "_x0041_" is stored as "_x005F_x0041_".
std::u16string escapeXstringLookalikes(const std::u16string& s) {
    auto isHex = [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    std::u16string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A match needs seven units: an underscore, a lowercase x, four hex digits and an
        // underscore. So a_x00e9_b becomes a_x005F_x00e9_b, and every original unit is still
        // copied after the prefix.
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_' && isHex(s[i + 2]) &&
            isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5])) {
            out += u"_x005F";
        }
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

std::optional<WorkbookError> writeXlsx(const std::filesystem::path& target, const Sheet& sheet) {
    // A sheet of exactly 1048576 rows and 16384 columns still passes; only more is refused.
    if (sheet.usedRows() > kMaxRows || sheet.usedColumns() > kMaxColumns)
        return WorkbookError{kErrWorkbook, "The table is larger than a workbook sheet can hold"};
    const XlsxWriterLibrary& library = xlsxWriterLibrary();
    if (!library.loaded) return WorkbookError{kErrWorkbook, library.error};
    const XlsxWriterFunctions& lxw = library.functions;
    TemporaryFile tmp(target);
    if (auto err = workbookError(tmp.create())) return err;

    lxw_workbook_options options{};
    lxw_workbook* wb = lxw.workbook_new_opt(tmp.path().c_str(), &options);
    if (!wb) return WorkbookError{kErrOutOfMemory, "Out of memory"};
    lxw_worksheet* ws = lxw.workbook_add_worksheet(wb, "Sheet1");
    // A missing worksheet is treated as a failed allocation, so no cell is written but the
    // workbook is still closed below.
    lxw_error failure = ws ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (const auto& [row, cells] : sheet.rows()) {
        for (const auto& [column, value] : cells) {
            if (failure != LXW_NO_ERROR) break;
            const auto r = static_cast<lxw_row_t>(row - 1);
            const auto c = static_cast<lxw_col_t>(column - 1);
            switch (value.type) {
                case CellType::Empty:
                    break;
                case CellType::Text:
                    if (value.text.empty()) break;  // an empty text leaves the cell empty
                    failure = lxw.worksheet_write_string(
                        ws, r, c, text::toUtf8(escapeXstringLookalikes(value.text)).c_str(), nullptr);
                    break;
                case CellType::Logical:
                    failure = lxw.worksheet_write_boolean(ws, r, c, value.logical ? 1 : 0, nullptr);
                    break;
                case CellType::Number:
                    failure = lxw.worksheet_write_number(ws, r, c, value.number, nullptr);
                    break;
            }
        }
    }
    const lxw_error closed = lxw.workbook_close(wb);  // frees the workbook in every case
    // A write failure is reported before a close failure, and the target is replaced only when
    // both are clear.
    if (failure != LXW_NO_ERROR) return writerError(lxw, failure);
    if (closed != LXW_NO_ERROR) return writerError(lxw, closed);
    return workbookError(tmp.commit());
}

}  // namespace tarnwick::workbook
