/*
 * Checks Sheet's basics: numbers print in their shortest form, and the used range runs from A1 to
 * the furthest non-empty cell. Each cell kind has a text form, and cells set out of order end up
 * sorted by column, with a later set replacing an earlier one.
 */
#include "lists/workbook/Sheet.h"

#include <gtest/gtest.h>

namespace tarnwick::workbook {
namespace {

TEST(NumberText, ShowsNumbersInTheirShortestForm) {
    EXPECT_EQ(numberText(1), u"1");
    EXPECT_EQ(numberText(-7), u"-7");
    EXPECT_EQ(numberText(100000000), u"100000000");
    EXPECT_EQ(numberText(2.5), u"2.5");
    EXPECT_EQ(numberText(0.1), u"0.1");
    EXPECT_EQ(numberText(1e300), u"1e+300");
}

TEST(Sheet, UsedRangeCountsFromA1) {
    Sheet s;
    EXPECT_EQ(s.usedRows(), 0u);
    EXPECT_EQ(s.usedColumns(), 0u);
    s.setText(3, 5, u"x");
    EXPECT_EQ(s.usedRows(), 3u);
    EXPECT_EQ(s.usedColumns(), 5u);
    s.setText(2, 17, u"stray");
    EXPECT_EQ(s.usedColumns(), 17u);
    s.set(2, 17, {});  // emptied again
    // Setting an empty value removes the cell, so the used width falls back to column 5 and only
    // one cell is left.
    EXPECT_EQ(s.usedColumns(), 5u);
    EXPECT_EQ(s.cellCount(), 1u);
}

TEST(Sheet, CellTextOfEachKind) {
    Sheet s;
    s.setText(1, 1, u"t");
    s.setLogical(1, 2, true);
    s.setLogical(1, 3, false);
    s.setNumber(1, 4, 3);
    EXPECT_EQ(s.cellText(1, 1), u"t");
    EXPECT_EQ(s.cellText(1, 2), u"True");
    EXPECT_EQ(s.cellText(1, 3), u"False");
    EXPECT_EQ(s.cellText(1, 4), u"3");
    EXPECT_EQ(s.cellText(1, 5), u"");
    EXPECT_EQ(s.cellText(9, 9), u"");
}

TEST(Sheet, CellsOutOfOrderKeepColumnOrder) {
    Sheet s;
    s.setText(1, 3, u"c");
    s.setText(1, 1, u"a");
    s.setText(1, 2, u"b");
    s.setText(1, 2, u"B");
    // rows() maps each row to (column, value) pairs kept in column order.
    const auto& cells = s.rows().at(1);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].first, 1u);
    EXPECT_EQ(cells[1].second.text, u"B");
    EXPECT_EQ(cells[2].first, 3u);
}

}  // namespace
}  // namespace tarnwick::workbook
