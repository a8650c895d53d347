// Word's wildcard dialect: tokens, laziness, groups, ^ codes, ill-formed
// patterns and the limits that stop a runaway search.
#include <gtest/gtest.h>

#include "FindTestHelpers.h"
#include "word/EngineError.h"
#include "word/find/WildcardMatcher.h"

namespace tarnwick::word::testing {
namespace {

// Tests the wildcard matcher through four routes. Table rows run findAll and compare the matched
// texts, joined by "|", with an expected string, so "" means no match. Replace rows go through
// replaceAll. Ill-formed patterns must throw EngineError with kErrBadPattern from
// Matcher::compile. Direct tests call find with a start and end window and read start, length and
// groups from the result. joined puts "|" before every item but the first, so {"a","b"} gives
// "a|b" and an empty vector gives "". The WildcardLimits fixture restores the process-wide limits
// after each test that lowers them.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
    return s;
}

// One table row: name becomes the test's suffix, pattern and text are UTF-8, and expected lists
// the matched texts in order, joined by "|".
struct FindCase {
    const char* name;
    const char* pattern;
    const char* text;
    const char* expected;
};

class WildcardFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(WildcardFind, FindsExactlyTheExpectedMatches) {
    const FindCase& c = GetParam();
    EXPECT_EQ(joined(findAll(c.pattern, wildcards(), c.text)), c.expected);
}

// Worked rows: "c*t" on "cat sat" gives only "cat", because * takes the shortest run. "10{1,3}" on
// "10000" stops at three zeros, so "1000" appears twice. "x?{1,3}" on "xabcdef" repeats ? at most
// three times, giving "xabc". "(in)>" finds "in" and the end of "within". "*" alone can only match
// empty, and empty matches are dropped, giving "".
const FindCase kFindCases[] = {
    {"QuestionOneChar", "s?t", "sat set st s t", "sat|set|s t"},
    // With wildcards a quote finds only the character typed.
    {"StraightQuoteOnly", "\"?\"", "\"a\" \u201cb\u201d", "\"a\""},
    {"CurlyQuoteOnly", "\u2019s", "it's it\u2019s", "\u2019s"},
    {"StarShortest", "c*t", "cat sat", "cat"},
    {"StarShortestAcrossWords", "b*d", "born and bred", "born and|bred"},
    {"StarCrossesParagraphs", "a*z", "a\rz", "a\rz"},
    {"StarMayBeEmpty", "s*d", "sd sad started", "sd|sad|started"},
    {"AlwaysCaseSensitive", "s*t", "Sat sat", "sat"},
    {"AtOneOrMoreLongest", "lo@t", "lt lot loot", "lot|loot"},
    {"AtOnSetGreedy", "[0-9]@", "x12345y", "12345"},
    {"AtOnGroup", "(ab)@c", "ababc", "ababc"},
    {"CountExact", "fe{2}d", "fed feed", "feed"},
    {"CountAtLeast", "fe{1,}d", "fd fed feed", "fed|feed"},
    {"CountAtLeastGroup", "bl(e){1,}d", "bled bleed", "bled|bleed"},
    {"CountRangeGreedy", "10{1,3}", "1 10 100 1000 10000", "10|100|1000|1000"},
    {"QuestionCountUpperBoundHolds", "x?{1,3}", "xabcdef", "xabc"},
    {"SetOneOf", "[lr]ight", "light right sight", "light|right"},
    {"SetNotTwo", "s[ea]t", "set sat seat", "set|sat"},
    {"SetRange", "[r-t]ight", "right sight tight light", "right|sight|tight"},
    {"SetNegated", "m[!a]st", "mist most mast", "mist|most"},
    {"SetNegatedRange", "t[!a-m]ck", "tock tuck tack tick", "tock|tuck"},
    {"RangeIsCodePoints", "[A-z]", "[_é", "[|_"},
    {"RangeNoAccents", "[a-z]@", "éa", "a"},
    {"SetLiteralSpecials", "[*?@(]", "a*?@(", "*|?|@|("},
    {"SetDashAtEdges", "[-a]", "b-a", "-|a"},
    {"SetCodes", "[^13^t]", "a\rb\tc", "\r|\t"},
    {"WholeParagraph", "^13([!^13]@)^13", "one\rtwo\rthree", "\rtwo\r"},
    {"StartOfWord", "<draw", "draw drawer redraw", "draw|draw"},
    {"StartOfWordGroup", "<(inter)", "interesting splintered intercept", "inter|inter"},
    {"EndOfWord", "ting>", "wanting tingle", "ting"},
    {"EndOfWordGroup", "(in)>", "in within interesting", "in|in"},
    {"WholeWordWithBrackets", "<cat>", "cat cats concat cat.", "cat|cat"},
    {"EscapedSpecials", "\\*\\?\\(\\[\\@\\<\\\\", "*?([@<\\", "*?([@<\\"},
    {"EscapedBraces", "\\{\\}\\]\\)", "{}])", "{}])"},
    {"CodesOutsideSets", "a^tb^lc^11d^9e", "a\tb\vc\vd\te", "a\tb\vc\vd\te"},
    {"NonBreakingCodes", "^s^~^-^+^=^^", "\u00a0\x1e\x1f\u2014\u2013^", "\u00a0\x1e\x1f\u2014\u2013^"},
    {"CharCodes", "^0151^065", "\u2014A", "\u2014A"},
    {"PageBreakCode", "^m^12", "\f\f", "\f\f"},
    {"PipeIsLiteral", "a|b", "a|b ab", "a|b"},
    {"OtherCharsLiteral", "$.+!-", "$.+!-", "$.+!-"},
    {"NonBmpInPatternAndSet", "[\U0001F600-\U0001F64F]@", "a\U0001F600\U0001F601b", "\U0001F600\U0001F601"},
    {"EmptyMatchesSkipped", "*", "abc", ""},
};

// The lambda names each instance after the row's name field, so names must stay unique and use
// only letters, digits and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Table, WildcardFind, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Window [3, end) starts inside "concat". The "cat" at 3 fails "<" because the matcher still sees
// the 'n' before the window, so the first hit is at 7. With end 9, that hit would need the text up
// to 10 and is refused.
TEST(WildcardFind, WordBoundariesSeeTheContextOutsideTheWindow) {
    auto m = Matcher::compile(u"<cat>", wildcards());
    std::u16string text = u"concat cat";
    auto found = m->find(text, 3, text.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 7u);
    EXPECT_FALSE(m->find(text, 0, 9));  // "cat" at 7 would end past the window
}

// Groups are (start, length) pairs in pattern order. "(x)@" consumes "xx" at 4 and 5, yet the
// group reports (5,1) wait — it reports (4,1), one character, not the two-character run.
TEST(WildcardFind, GroupsAreReported) {
    auto m = Matcher::compile(u"(a)(x)@(b)", wildcards());
    std::u16string text = u"--axxb";
    auto found = m->find(text, 0, text.size());
    ASSERT_TRUE(found);
    ASSERT_EQ(found->groups.size(), 3u);
    EXPECT_EQ(found->groups[0], std::make_pair(size_t{2}, size_t{1}));
    EXPECT_EQ(found->groups[1], std::make_pair(size_t{4}, size_t{1}));
    EXPECT_EQ(found->groups[2], std::make_pair(size_t{5}, size_t{1}));
}

// One replace row: the find pattern, the replacement with its \n and ^ codes, the text before, and
// the whole text expected after replaceAll.
struct ReplaceCase {
    const char* name;
    const char* pattern;
    const char* replace;
    const char* text;
    const char* expected;
};

class WildcardReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(WildcardReplace, GivesTheExpectedText) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(replaceAll(c.pattern, wildcards(), c.replace, c.text), c.expected);
}

// "JoinParagraphs" on "x\ry\rz" matches "x\ry" and consumes the y. The next search starts at
// "\rz", which cannot begin with [a-z], so only the first break is joined, giving "x y\rz".
// "Backslash" is the two-character replacement \\, which yields one backslash.
const ReplaceCase kReplaceCases[] = {
    {"SwapGroups", "(John) (Smith)", "\\2, \\1", "John Smith", "Smith, John"},
    {"WholeMatch", "[0-9]@", "<^&>", "a 12 b 3", "a <12> b <3>"},
    {"NoCaseAdaptation", "ABC", "xyz", "ABC", "xyz"},
    {"Backslash", "a", "\\\\", "a", "\\"},
    {"ParagraphIntoReplacement", "(a)(b)", "\\1^p\\2^t^l^m", "ab", "a\rb\t\v\f"},
    {"JoinParagraphs", "([a-z])^13([a-z])", "\\1 \\2", "x\ry\rz", "x y\rz"},
    {"NineGroups", "(1)(2)(3)(4)(5)(6)(7)(8)(9)", "\\9\\8\\7\\6\\5\\4\\3\\2\\1", "123456789", "987654321"},
};

INSTANTIATE_TEST_SUITE_P(Table, WildcardReplace, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A pattern that compile must refuse; name becomes the test's suffix.
struct BadCase {
    const char* name;
    const char* pattern;
};

class IllFormedPattern : public ::testing::TestWithParam<BadCase> {};

// If compile returns, FAIL() ends the test with "accepted". Otherwise both the error number and
// the message text are checked.
TEST_P(IllFormedPattern, IsRejectedAtCompile) {
    try {
        Matcher::compile(text::u16(GetParam().pattern), wildcards());
        FAIL() << "accepted";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), kErrBadPattern);
        EXPECT_NE(std::string(e.what()).find("wildcard pattern is not valid"), std::string::npos) << e.what();
    }
}

// Rules drawn from these rows: groups cannot nest or be empty, and there are at most nine,
// matching \1 to \9 in replacements. A repeat must follow something repeatable, and never a *, a
// boundary or another repeat. Counts start at 1 and need a minimum. ^p, ^?, ^#, ^u and ^w are
// refused here, and ^p is refused inside a set too.
const BadCase kBadCases[] = {
    {"UnclosedSet", "[abc"},
    {"EmptySet", "[]"},
    {"DescendingRange", "[z-a]"},
    {"UnclosedGroup", "(ab"},
    {"StrayCloseGroup", "ab)"},
    {"StrayCloseSet", "a]"},
    {"StrayCloseBrace", "a}"},
    {"NestedGroups", "((a))"},
    {"EmptyGroup", "()"},
    {"TenGroups", "(1)(2)(3)(4)(5)(6)(7)(8)(9)(0)"},
    {"AtAtStart", "@a"},
    {"AtAfterStar", "*@"},
    {"CountAfterStar", "a*{2}"},
    {"TwoRepeats", "a{2}@"},
    {"CountFromZero", "a{0,2}"},
    {"CountWithoutMin", "a{,2}"},
    {"CountDescending", "a{3,2}"},
    {"UnclosedCount", "a{2"},
    {"CountTooLarge", "a{99999999999}"},
    {"RepeatAfterBoundary", "<@"},
    {"TrailingBackslash", "a\\"},
    {"ParagraphCodeNotInWildcards", "a^p"},
    {"AnyCharCodeNotInWildcards", "^?"},
    {"DigitCodeNotInWildcards", "^#"},
    {"UnicodeCodeNotInWildcards", "^u65"},
    {"WhiteCodeNotInWildcards", "^w"},
    {"TrailingCaret", "a^"},
    {"BadCodeInSet", "[^p]"},
};

INSTANTIATE_TEST_SUITE_P(Table, IllFormedPattern, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Replacement errors surface from replaceAll as EngineError: a group beyond the one captured, an
// unknown escape, a trailing backslash, and a code not allowed in wildcard mode.
TEST(WildcardReplace, BadReplacementCodesFail) {
    EXPECT_THROW(replaceAll("(a)", wildcards(), "\\2", "a"), EngineError);
    EXPECT_THROW(replaceAll("(a)", wildcards(), "\\x", "a"), EngineError);
    EXPECT_THROW(replaceAll("(a)", wildcards(), "a\\", "a"), EngineError);
    EXPECT_THROW(replaceAll("(a)", wildcards(), "^?", "a"), EngineError);
}

// SetUp records the time and stack limits in force, and TearDown puts them back, so a lowered
// limit never carries into later tests in the same process.
class WildcardLimits : public ::testing::Test {
protected:
    void SetUp() override {
        mTime = find::wildcardTimeLimit();
        mStack = find::wildcardStackLimit();
    }
    void TearDown() override { find::setWildcardLimits(mTime, mStack); }
    int32_t mTime = 0, mStack = 0;
};

// "(a@)@b" over 40 'a's with no 'b' can split the run in very many ways before failing. With the
// time limit lowered to 20, find must throw kErrBadPattern with "limit" in the message, rather
// than return no match.
TEST_F(WildcardLimits, RunawayBacktrackingStopsWithAnError) {
    find::setWildcardLimits(20, 1 << 20);
    auto m = Matcher::compile(u"(a@)@b", wildcards());
    std::u16string text(40, u'a');
    try {
        m->find(text, 0, text.size());
        FAIL() << "no error";
    } catch (const EngineError& e) {
        EXPECT_EQ(e.number(), kErrBadPattern);
        EXPECT_NE(std::string(e.what()).find("limit"), std::string::npos) << e.what();
    }
}

// The text holds 200000 "ab" pairs and no 'c'. "(ab)@" repeats 200000 times, and backtracking over
// those repeats is expected to pass the 64 KiB stack bound and throw.
TEST_F(WildcardLimits, DeepBacktrackingStackStopsWithAnError) {
    find::setWildcardLimits(0, 64 * 1024);
    auto m = Matcher::compile(u"(ab)@c", wildcards());
    std::u16string text;
    for (int i = 0; i < 200000; ++i) text += u"ab";
    EXPECT_THROW(m->find(text, 0, text.size()), EngineError);
}

// At default limits, a 360000-character text of 18-character chunks has no capitalised word until
// the final "Found". The search must reach it, matching 5 characters.
TEST_F(WildcardLimits, DefaultLimitsLetLongTextsThrough) {
    auto m = Matcher::compile(u"<[A-Z][a-z]@>", wildcards());
    std::u16string text;
    for (int i = 0; i < 20000; ++i) text += u"word, more words. ";
    text += u"Found";
    auto found = m->find(text, 0, text.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->length, 5u);
}

}  // namespace
}  // namespace tarnwick::word::testing
