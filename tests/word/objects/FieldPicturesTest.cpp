// The \# and \@ pictures of field results.
#include <gtest/gtest.h>

#include "word/objects/FieldPictures.h"

namespace tarnwick::word {
namespace {

// Each picture is applied to a value as laid out: "#,##0.00" rounds -1234.567 to -1,234.57, "000"
// pads 5 to 005, and formatDateTime(0, …) prints the first second of 1970.
TEST(FieldPictures, NumericAndDatePictures) {
    EXPECT_EQ(formatNumberPicture(-1234.567, u"#,##0.00"), u"-1,234.57");
    EXPECT_EQ(formatNumberPicture(5, u"000"), u"005");
    // A leading "#" prints no zero for 0.5, so the result is ".5", and the text around the picture
    // ("$" and " net") is copied through unchanged.
    EXPECT_EQ(formatNumberPicture(0.5, u"$#.0 net"), u"$.5 net");
    EXPECT_EQ(formatDateTime(0, u"yy/M/d H:m:s"), u"70/1/1 0:0:0");
    EXPECT_EQ(formatDateTime(0, u"dddd, d MMMM yyyy 'at' h AM/PM"), u"Thursday, 1 January 1970 at 12 AM");
}

}  // namespace
}  // namespace tarnwick::word
