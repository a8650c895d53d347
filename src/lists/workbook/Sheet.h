#pragma once
// One worksheet as the list files need it: cells addressed from A1 (row and
// column both from 1), each empty, a text, a logical or a number.
//
//   Sheet sheet;
//   sheet.setText(1, 1, u"Find What");
//   sheet.setLogical(2, 4, true);
//   sheet.usedRows();            // 2: the used range counted from A1
//   sheet.cellText(2, 4);        // u"True"
//
// Storage is sparse per row, so a stray value far down or far right costs one
// cell, not a filled rectangle.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/SharedText.h"

namespace tarnwick::workbook {

// The most text a list may hold in all its cells together (256 MB as
// UTF-16). A file many times smaller can name far more text: one long
// shared string in many cells. A reader stops with an error past it.
inline constexpr size_t kMaxSheetTextUnits = 128u << 20;
inline constexpr const char* kTooMuchListText = "The list holds more than 256 MB of text";

enum class CellType { Empty, Text, Logical, Number };

struct CellValue {
    CellType type = CellType::Empty;
    SharedText text;       // Text (one shared string of a workbook is held once however many cells show it)
    bool logical = false;  // Logical
    double number = 0;     // Number

    static CellValue ofText(SharedText t) { return {CellType::Text, std::move(t), false, 0}; }
    static CellValue ofLogical(bool b) { return {CellType::Logical, {}, b, 0}; }
    static CellValue ofNumber(double n) { return {CellType::Number, {}, false, n}; }
};

// A number as a cell shows it in the general format: integers without a
// fraction, everything else in its shortest exact form.
std::u16string numberText(double value);

class Sheet {
public:
    using RowCells = std::vector<std::pair<uint32_t, CellValue>>;  // sorted by column

    // row and column from 1. Setting an empty value removes the cell.
    void set(uint32_t row, uint32_t column, CellValue value);
    void setText(uint32_t row, uint32_t column, std::u16string text) {
        set(row, column, CellValue::ofText(std::move(text)));
    }
    void setLogical(uint32_t row, uint32_t column, bool value) { set(row, column, CellValue::ofLogical(value)); }
    void setNumber(uint32_t row, uint32_t column, double value) { set(row, column, CellValue::ofNumber(value)); }

    // nullptr for an empty cell.
    const CellValue* cell(uint32_t row, uint32_t column) const;
    // The cell as text: empty -> "", logical -> "True"/"False", numbers by numberText.
    std::u16string cellText(uint32_t row, uint32_t column) const;
    // The same, sharing a text cell's characters instead of copying them.
    SharedText sharedCellText(uint32_t row, uint32_t column) const;

    // The used range, counted from A1: the last row and the last column that
    // hold a value (0 for an empty sheet).
    uint32_t usedRows() const { return mRows.empty() ? 0 : mRows.rbegin()->first; }
    uint32_t usedColumns() const { return mMaxColumn; }
    size_t cellCount() const { return mCellCount; }
    // The text of all text cells together, in UTF-16 code units.
    size_t textUnits() const { return mTextUnits; }

    // Rows in order, each with its cells in column order (for writers).
    const std::map<uint32_t, RowCells>& rows() const { return mRows; }

private:
    void recomputeMaxColumn();

    std::map<uint32_t, RowCells> mRows;
    uint32_t mMaxColumn = 0;
    size_t mCellCount = 0;
    size_t mTextUnits = 0;
};

}  // namespace tarnwick::workbook
