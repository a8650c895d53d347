/*
 * Implements the sparse storage of Sheet: a map from row to a vector of (column, value) pairs kept
 * sorted by column, so a lookup binary-searches a single row. set is the only writer, and it keeps
 * three totals in step with the cells: the widest column, the cell count and the UTF-16 units of
 * all texts. numberText and cellText turn stored values into the text a cell shows.
 */
#include "lists/workbook/Sheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarnwick::workbook {

std::u16string numberText(double value) {
    char buf[64];
    std::to_chars_result r{};
    // Integers below 2^53 print in full ("100000000", not "1e+08").
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0) {
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    } else {
        r = std::to_chars(buf, buf + sizeof buf, value);
    }
    std::u16string out;
    for (const char* p = buf; p != r.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
    return out;
}

void Sheet::set(uint32_t row, uint32_t column, CellValue value) {
    // Row or column 0 lies outside A1 addressing and is silently ignored.
    if (row == 0 || column == 0) return;
    auto rowIt = mRows.find(row);
    if (value.type == CellType::Empty) {
        if (rowIt == mRows.end()) return;
        auto& cells = rowIt->second;
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const auto& c, uint32_t col) { return c.first < col; });
        if (it == cells.end() || it->first != column) return;
        // Removing a cell takes its text out of the total. If the cell held the widest column, the
        // width is recomputed across all rows.
        mTextUnits -= it->second.text.size();
        cells.erase(it);
        --mCellCount;
        if (cells.empty()) mRows.erase(rowIt);
        if (column == mMaxColumn) recomputeMaxColumn();
        return;
    }
    if (rowIt == mRows.end()) {
        rowIt = mRows.emplace(row, RowCells{}).first;
        rowIt->second.reserve(16);  // a list row: one allocation instead of five
    }
    auto& cells = rowIt->second;
    mTextUnits += value.text.size();
    // The readers shown here set cells left to right, so appending past the last column skips the
    // binary search.
    if (cells.empty() || cells.back().first < column) {
        cells.emplace_back(column, std::move(value));
        ++mCellCount;
    } else {
        auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                   [](const auto& c, uint32_t col) { return c.first < col; });
        if (it != cells.end() && it->first == column) {
            // The total was already raised by the new text, so the old cell's text length is taken
            // back out.
            mTextUnits -= it->second.text.size();
            it->second = std::move(value);
        } else {
            cells.emplace(it, column, std::move(value));
            ++mCellCount;
        }
    }
    mMaxColumn = std::max(mMaxColumn, column);
}

// Each row's vector is sorted, so its last pair holds that row's widest column.
void Sheet::recomputeMaxColumn() {
    mMaxColumn = 0;
    for (const auto& [row, cells] : mRows)
        if (!cells.empty()) mMaxColumn = std::max(mMaxColumn, cells.back().first);
}

const CellValue* Sheet::cell(uint32_t row, uint32_t column) const {
    const auto rowIt = mRows.find(row);
    if (rowIt == mRows.end()) return nullptr;
    const auto& cells = rowIt->second;
    const auto it =
        std::lower_bound(cells.begin(), cells.end(), column, [](const auto& c, uint32_t col) { return c.first < col; });
    if (it == cells.end() || it->first != column) return nullptr;
    return &it->second;
}

SharedText Sheet::sharedCellText(uint32_t row, uint32_t column) const {
    const CellValue* c = cell(row, column);
    // A text cell shares its stored text; any other type goes through cellText and builds new
    // text.
    if (c && c->type == CellType::Text) return c->text;
    return cellText(row, column);
}

std::u16string Sheet::cellText(uint32_t row, uint32_t column) const {
    const CellValue* c = cell(row, column);
    if (!c) return {};
    switch (c->type) {
        case CellType::Empty:
            return {};
        case CellType::Text:
            return c->text;
        case CellType::Logical:
            return c->logical ? u"True" : u"False";
        case CellType::Number:
            return numberText(c->number);
    }
    return {};
}

}  // namespace tarnwick::workbook
