// The reader process's answer: a sheet or an error comes across whole, and
// an answer cut short anywhere (a reader that died while writing) is an
// error, never part of a sheet.
#include "lists/workbook/SheetTransfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tarnwick::workbook {
namespace {

// Holds the awkward cases for the byte form: an embedded NUL, a surrogate pair, a lone surrogate,
// negative zero, the smallest subnormal, a cell at row 70000 and column 256, and an empty text.
Sheet sample() {
    Sheet s;
    s.setText(1, 1, u"Find What");
    s.setText(1, 3, std::u16string(u"a\0b\U0001F4C4\xD800", 6));  // a NUL, a pair and a lone surrogate
    s.setNumber(2, 1, -0.0);
    s.setNumber(2, 2, std::numeric_limits<double>::denorm_min());
    s.setNumber(70000, 256, 1e300);
    s.setText(3, 2, u"");
    return s;
}

TEST(SheetTransfer, CellsComeAcrossExactly) {
    const Sheet sent = sample();
    // No error means the sheet itself is sent. decodeSheetTransfer returns an empty optional when
    // the sheet came across.
    const auto bytes = encodeSheetTransfer(std::nullopt, sent);
    Sheet back;
    ASSERT_FALSE(decodeSheetTransfer(bytes, back));
    EXPECT_EQ(back.rows().size(), sent.rows().size());
    for (const auto& [row, cells] : sent.rows()) {
        for (const auto& [column, value] : cells) {
            const CellValue* got = back.cell(row, column);
            ASSERT_NE(got, nullptr) << row << "," << column;
            EXPECT_EQ(got->type, value.type);
            EXPECT_TRUE(got->text == value.text) << row << "," << column;
            // The sign is compared on its own because -0.0 compares equal to 0.0.
            EXPECT_EQ(std::signbit(got->number), std::signbit(value.number));
            EXPECT_EQ(got->number, value.number);
        }
    }
}

TEST(SheetTransfer, AnErrorComesAcrossWithItsNumber) {
    const WorkbookError sent{kErrOutOfMemory, "Out of memory"};
    Sheet back;
    // A sheet is passed alongside the error, but only the error's number and description are
    // checked here.
    const auto err = decodeSheetTransfer(encodeSheetTransfer(sent, sample()), back);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->number, kErrOutOfMemory);
    EXPECT_EQ(err->description, "Out of memory");
}

TEST(SheetTransfer, AnAnswerCutShortOrGarbledIsTheReadersFailure) {
    for (const auto& bytes : {encodeSheetTransfer(std::nullopt, sample()),
                              encodeSheetTransfer(WorkbookError{kErrWorkbook, "damaged"}, Sheet{})}) {
        // Every prefix shorter than the whole encoding, the empty one included, must decode to the
        // reader-failed error. It must never give a partial sheet or the error that was sent.
        for (size_t length = 0; length < bytes.size(); ++length) {
            Sheet back;
            const auto err = decodeSheetTransfer(std::span(bytes.data(), length), back);
            ASSERT_TRUE(err) << "cut at " << length;
            EXPECT_EQ(err->description, kReaderFailed.description) << "cut at " << length;
        }
    }
    // A leading tag byte the decoder does not know is refused the same way as a cut answer.
    const std::vector<uint8_t> unknownTag{9, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Sheet back;
    const auto err = decodeSheetTransfer(unknownTag, back);
    ASSERT_TRUE(err);
    EXPECT_EQ(err->description, kReaderFailed.description);
}

}  // namespace
}  // namespace tarnwick::workbook
