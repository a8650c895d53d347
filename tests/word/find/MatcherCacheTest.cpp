// The matchers searches keep: one per find text and options, compiled once
// per thread.
#include "word/find/MatcherCache.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "word/EngineError.h"

namespace tarnwick::word::find {
namespace {

TEST(MatcherCache, KeepsOneMatcherPerTextAndOptions) {
    MatcherCache cache;
    FindOptions plain;
    FindOptions caseSensitive;
    caseSensitive.matchCase = true;
    std::shared_ptr<Matcher> a = cache.get(u"Northwind", plain);
    EXPECT_EQ(cache.get(u"Northwind", plain), a);
    EXPECT_NE(cache.get(u"Northwind", caseSensitive), a);
    EXPECT_NE(cache.get(u"northwind", plain), a);
    // What each one finds follows its own options.
    EXPECT_TRUE(cache.get(u"Northwind", plain)->find(u"NORTHWIND", 0, 9));
    EXPECT_FALSE(cache.get(u"Northwind", caseSensitive)->find(u"NORTHWIND", 0, 9));
}

TEST(MatcherCache, KeepsNoFailureAndLetsTheOldestGo) {
    MatcherCache cache;
    FindOptions wildcards;
    wildcards.wildcards = true;
    EXPECT_THROW(cache.get(u"[a", wildcards), EngineError);
    EXPECT_THROW(cache.get(u"[a", wildcards), EngineError);

    std::weak_ptr<Matcher> first = cache.get(u"t0", FindOptions{});
    std::weak_ptr<Matcher> second = cache.get(u"t1", FindOptions{});
    cache.get(u"t0", FindOptions{});  // used again: now the most recent
    for (int i = 2; i < 17; ++i) cache.get(u"t" + std::u16string(1, static_cast<char16_t>(u'a' + i)), FindOptions{});
    EXPECT_FALSE(first.expired());
    EXPECT_TRUE(second.expired());
}

// A worker keeps its matchers from one document to the next; another worker
// compiles its own, so no matcher is ever used by two threads at once.
TEST(MatcherCache, EachThreadKeepsItsOwn) {
    const std::shared_ptr<Matcher> here = threadMatchers().get(u"Contoso", FindOptions{});
    EXPECT_EQ(threadMatchers().get(u"Contoso", FindOptions{}), here);
    std::shared_ptr<Matcher> there;
    std::thread([&] { there = threadMatchers().get(u"Contoso", FindOptions{}); }).join();
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, here);
    EXPECT_TRUE(there->find(u"contoso", 0, 7));
}

}  // namespace
}  // namespace tarnwick::word::find
