// The slices of --shard: fixed, disjoint, covering, and decided by the part
// of a path below the scanned folder.
#include "run/Shard.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnwick {
namespace {

TEST(Shard, HashIsFnv1aWhateverTheBuild) {
    // The published FNV-1a 64 values: every machine of a job must agree.
    EXPECT_EQ(stableHash(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(stableHash("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(stableHash("foobar"), 0x85944171f73967e8ull);
}

TEST(Shard, SlicesAreDisjointCoverAllAndShareTheWork) {
    constexpr uint32_t kCount = 4;
    int perSlice[kCount] = {};
    for (int i = 0; i < 1000; ++i) {
        const std::string number = std::to_string(i);
        const std::u16string path = u"/share/docs/folder" + std::u16string(1, u'a' + i % 7) + u"/doc" +
                                    std::u16string(number.begin(), number.end()) + u".docx";
        int takers = 0;
        for (uint32_t k = 1; k <= kCount; ++k) {
            if (Shard{k, kCount}.takes(path, u"/share/docs")) {
                ++takers;
                ++perSlice[k - 1];
            }
        }
        EXPECT_EQ(takers, 1) << i;
    }
    for (int n : perSlice) EXPECT_GT(n, 180);  // an even split gives 250 each
}

TEST(Shard, OnlyThePathBelowTheFolderDecides) {
    for (uint32_t k = 1; k <= 5; ++k) {
        const Shard shard{k, 5};
        for (const char16_t* name : {u"a.docx", u"sub/b.docx", u"sub/deeper/caf\u00e9.docx"}) {
            const std::u16string relative(name);
            const bool expected = shard.takes(relative, u"");
            EXPECT_EQ(shard.takes(u"/mnt/share/" + relative, u"/mnt/share"), expected);
            EXPECT_EQ(shard.takes(u"/srv/s/" + relative, u"/srv/s/"), expected);
            EXPECT_EQ(shard.takes(u"./" + relative, u"."), expected);
        }
    }
    EXPECT_TRUE(Shard{}.takes(u"anything", u""));
}

}  // namespace
}  // namespace tarnwick
