// The context a listed replacement is shown with: the marks of the text as
// a reader sees them, at most 40 characters a side, never half a character.
#include <gtest/gtest.h>

#include "run/ShownText.h"

namespace tarnwick {
namespace {

TEST(ShownText, ShowsMarksAsAReaderSeesThem) {
    EXPECT_EQ(shownText(u"a\rb\tc\vd\ae\x01"
                        u"f"),
              u"a\u00b6b\u2192c\u21b5d\u00a4e\u00b7f");
}

struct ContextCase {
    const char* name;
    std::u16string text;
    size_t at;
    std::u16string before;
    std::u16string after;
};

class Context : public ::testing::TestWithParam<ContextCase> {};

TEST_P(Context, TakesUpTo40CharactersEachSide) {
    EXPECT_EQ(contextBefore(GetParam().text, GetParam().at), GetParam().before);
    EXPECT_EQ(contextAfter(GetParam().text, GetParam().at), GetParam().after);
}

const std::u16string k50 = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
// A character outside the BMP (two UTF-16 units) as the 40th of a side.
const std::u16string kWideFirst = u"z\U0001F600" + std::u16string(39, u'x');
const std::u16string kWideLast = std::u16string(39, u'y') + u"\U0001F600z";

INSTANTIATE_TEST_SUITE_P(Cases, Context,
                         ::testing::Values(ContextCase{"NearTheStart", u"ab\rcd", 1, u"a", u"b\u00b6cd"},
                                           ContextCase{"Cut", k50, 45, k50.substr(5, 40), k50.substr(45)},
                                           ContextCase{"AtTheEnds", u"abc", 3, u"abc", u""},
                                           ContextCase{"PairBefore", kWideFirst, kWideFirst.size(),
                                                       kWideFirst.substr(1), u""},
                                           ContextCase{"PairAfter", kWideLast, 0, u"", kWideLast.substr(0, 41)}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
