#include "base/SharedText.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(SharedText, CopiesShareUntilOneIsGivenANewText) {
    SharedText a = std::u16string(100, u'x');
    const SharedText b = a;
    EXPECT_TRUE(b.sharesWith(a));
    EXPECT_EQ(b.identity(), a.identity());
    a = u"new";
    EXPECT_FALSE(b.sharesWith(a));
    EXPECT_EQ(b, std::u16string(100, u'x'));
    EXPECT_EQ(a, u"new");
}

// Two equal texts made apart are equal but not shared; an empty text has
// nothing to share, so it is never taken for another.
TEST(SharedText, EqualTextsMadeApartAndEmptyTextsAreNotShared) {
    const SharedText a = u"same", b = u"same";
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.sharesWith(b));
    const SharedText none, alsoNone = u"";
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.identity(), nullptr);
    EXPECT_EQ(alsoNone.identity(), nullptr);
    EXPECT_FALSE(none.sharesWith(alsoNone));
    EXPECT_EQ(none.str(), u"");
}

}  // namespace
}  // namespace tarnwick
