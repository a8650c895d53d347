// The reason a refused round trip gives: where the text would first change.
#include "office/TextDifference.h"

#include <gtest/gtest.h>

namespace tarnwick::office {
namespace {

// A case: its name, the text now, the text after the round trip, and the reason expected.
struct DifferenceCase {
    const char* what;
    std::u16string now;
    std::u16string after;
    const char* reason;
};

class TextDifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(TextDifferenceTest, NamesTheFirstDifferenceInWholeWords) {
    // firstDifference gives a reason only when the texts differ. In these cases a paragraph mark
    // (\r) and a cell end (\x07) show as ¶, a tab as a space, fewWordsBefore quotes four words
    // before the place, and a long stretch is cut and ends in an ellipsis.
    const auto reason = firstDifference(GetParam().now, GetParam().after);
    ASSERT_TRUE(reason);
    // For changedLetter the texts agree up to mill and mall, so "The new" is quoted before them;
    // rover is a second difference and goes unnamed.
    EXPECT_EQ(*reason, GetParam().reason);
}

// The second of two differences is not named; a long text before the place
// shows its last words only.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextDifferenceTest,
    ::testing::Values(
        DifferenceCase{"changedLetter", u"The new mill stands by the river\r", u"The new mall stands by the rover\r",
                       "after \"The new\", \"mill\" would become \"mall\""},
        DifferenceCase{"fewWordsBefore", u"one two three four five six seven\r", u"one two three four five six eight\r",
                       "after \"three four five six\", \"seven¶\" would become \"eight¶\""},
        DifferenceCase{"atTheStart", u"Mill by the river\r", u"Mall by the river\r",
                       "at the start, \"Mill\" would become \"Mall\""},
        DifferenceCase{"lostParagraph", u"First\rSecond\rThird\r", u"First\rThird\r",
                       "after \"First¶\", \"Second¶\" would be lost"},
        DifferenceCase{"addedText", u"The mill\r", u"The mill\rPAGE 1\r",
                       "after \"The mill¶\", \"PAGE 1¶\" would be added"},
        DifferenceCase{"cellEndsAndTabs",
                       u"a\tb\x07"
                       u"c\x07",
                       u"a\tb\x07"
                       u"d\x07",
                       "after \"a b¶\", \"c¶\" would become \"d¶\""},
        DifferenceCase{"longStretchCut", u"Before " + std::u16string(70, u'x') + u"\r", u"Before y\r",
                       "after \"Before\", \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\" would "
                       "become \"y¶\""}),
    [](const auto& info) { return std::string(info.param.what); });

// Equal texts give no reason at all, the empty pair included.
TEST(TextDifferenceTest, EqualTextsHaveNone) {
    EXPECT_FALSE(firstDifference(u"The mill\r", u"The mill\r"));
    EXPECT_FALSE(firstDifference(u"", u""));
}

}  // namespace
}  // namespace tarnwick::office
