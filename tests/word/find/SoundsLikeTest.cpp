// "Sounds like": American Soundex keys, whole words, multi-word finds.
#include <gtest/gtest.h>

#include "FindTestHelpers.h"
#include "word/find/SoundsLikeMatcher.h"

namespace tarnwick::word::testing {
namespace {

// The key is the first letter uppercased and then three digits, padded with 0. A word without
// letters, like an empty one, gives an empty key.
struct KeyCase {
    const char* word;
    const char* key;
};

class SoundexKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SoundexKey, IsTheAmericanSoundexCode) {
    EXPECT_EQ(find::soundexKey(text::u16(GetParam().word)), GetParam().key);
}

// Ashcraft (A261) shows that h does not split equal codes, while Tymczak (T522) shows that a vowel
// does. In Pfister (P236) the code equal to the first letter's is dropped. In Müller (M460) the ü
// adds no digit.
const KeyCase kKeys[] = {
    {"Robert", "R163"},  {"Rupert", "R163"},  {"Rubin", "R150"},    {"Ashcraft", "A261"}, {"Ashcroft", "A261"},
    {"Tymczak", "T522"}, {"Pfister", "P236"}, {"Honeyman", "H555"}, {"Lee", "L000"},      {"fun", "F500"},
    {"FUNNY", "F500"},   {"Müller", "M460"},  {"O'Hara", "O600"},   {"42", ""},           {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, SoundexKey, ::testing::ValuesIn(kKeys));

struct MatchCase {
    const char* find;
    const char* word;
    bool matches;
};

class SoundsLikeWord : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SoundsLikeWord, MatchesPerSoundex) {
    const MatchCase& c = GetParam();
    std::string text = std::string("x ") + c.word + " y";
    auto found = findAll(c.find, soundsLike(), text);
    if (c.matches) {
        ASSERT_EQ(found.size(), 1u) << c.find << " / " << c.word;
        EXPECT_EQ(found[0], c.word);
    } else {
        EXPECT_TRUE(found.empty()) << c.find << " / " << c.word;
    }
}

// A find word matches a text word with the same key: "fun" finds "funny" (both F500), but "night"
// misses "knight" (N230 against K523). Digit-only words have an empty key, yet "42" finds "42" and
// not "43".
const MatchCase kMatches[] = {
    {"Smith", "Smith", true},  {"Smith", "Smyth", true},     {"Smith", "Smythe", true},  {"Smith", "smith", true},
    {"smyth", "SMITH", true},  {"there", "their", true},     {"their", "there", true},   {"fun", "fun", true},
    {"fun", "funny", true},    {"fun", "fan", true},         {"night", "knight", false}, {"knight", "night", false},
    {"fun", "sun", false},     {"Smith", "Smithson", false}, {"Robert", "Rupert", true}, {"there", "three", true},
    {"there", "where", false}, {"42", "42", true},           {"42", "43", false},
};

INSTANTIATE_TEST_SUITE_P(Table, SoundsLikeWord, ::testing::ValuesIn(kMatches));

TEST(SoundsLike, WholeWordsOnly) {
    // "fun" is inside "refund" and "funfair": neither is a word sounding like "fun".
    EXPECT_EQ(findAll("fun", soundsLike(), "refund funfair fun-loving fun."), (std::vector<std::string>{"fun", "fun"}));
}

TEST(SoundsLike, MultiWordFindMatchesConsecutiveWordsSeparatedByBlanks) {
    // Words may be separated by any run of spaces or tabs. A comma or a paragraph mark between
    // them breaks the match, and the final "Smith" has no first word.
    EXPECT_EQ(findAll("John Smith", soundsLike(), "Jon Smyth, Jon  Smythe, Jon\tSmith, Jon, Smith, Jon\rSmith, Smith"),
              (std::vector<std::string>{"Jon Smyth", "Jon  Smythe", "Jon\tSmith"}));
}

TEST(SoundsLike, WindowStartingInsideAWordSkipsIt) {
    auto m = Matcher::compile(u"fun", soundsLike());
    std::u16string text = u"xfun fun";
    auto found = m->find(text, 1, text.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 5u);
    EXPECT_FALSE(m->find(text, 5, 7));  // the word runs past the window
}

TEST(SoundsLike, ReplacementAsTypedWithCaseAdaptation) {
    // The normal case adaptation applies: "Smyth" capitalises "jones" and "SMITHE" makes it all
    // caps, while "McJones" already has capitals and stays as typed.
    EXPECT_EQ(replaceAll("smith", soundsLike(), "jones", "Smyth met SMITHE and smith"), "Jones met JONES and jones");
    EXPECT_EQ(replaceAll("smith", soundsLike(), "McJones", "Smyth"), "McJones");
}

TEST(SoundsLike, FindTextWithoutWordsNeverMatches) {
    EXPECT_TRUE(findAll("  ,", soundsLike(), "a , b").empty());
}

}  // namespace
}  // namespace tarnwick::word::testing
