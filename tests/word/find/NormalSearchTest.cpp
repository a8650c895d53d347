// Normal search: literal text after ^-code expansion, match case, whole word,
// case adaptation of the replacement.
#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <thread>

#include "FindTestHelpers.h"
#include "word/EngineError.h"
#include "word/find/TextScan.h"

namespace tarnwick::word::testing {
namespace {

// Joins matches with '|' so a table row can state them as one string. When there are no matches
// the result is the empty string, which is how rows expecting none are written.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "|" : "") + v[i];
    return s;
}

// One row of the find table. The find text and the text are UTF-8 and may hold the control
// characters the ^-codes stand for, such as \r for ^p and \v for ^l.
struct FindCase {
    const char* name;
    const char* find;
    bool matchCase;
    bool wholeWord;
    const char* text;
    const char* expected;  // matches joined by '|'
};

class NormalFind : public ::testing::TestWithParam<FindCase> {};

// The row goes through findAll, so matches are collected left to right without overlap and then
// compared as a single joined string.
TEST_P(NormalFind, FindsExactlyTheExpectedMatches) {
    const FindCase& c = GetParam();
    EXPECT_EQ(joined(findAll(c.find, normal(c.matchCase, c.wholeWord), c.text)), c.expected);
}

// Folding is checked both ways: "cafe" misses "café", while "straße" finds "STRAẞE" and "σ" finds
// both "Σ" and the final "ς". For whole word, digits and accented letters join a word, while
// apostrophe, underscore, punctuation, \r, \t and \v end it.
const FindCase kFindCases[] = {
    {"Literal", "cat", false, false, "cat concat cats", "cat|cat|cat"},
    {"CaseInsensitive", "cat", false, false, "Cat CAT cAt", "Cat|CAT|cAt"},
    {"CaseSensitive", "Cat", true, false, "Cat CAT cat", "Cat"},
    {"AccentsStillCount", "cafe", false, false, "café CAFE cafe", "CAFE|cafe"},
    {"FoldingBeyondAscii", "straße", false, false, "STRAẞE Straße", "STRAẞE|Straße"},
    {"GreekFinalSigma", "σ", false, false, "ΣΑΣ ς", "Σ|Σ|ς"},
    {"KelvinSign", "k", false, false, "\u212A", "\u212A"},
    {"NonOverlapping", "aa", false, false, "aaaaa", "aa|aa"},
    {"WildcardCharsLiteral", "a*b?", false, false, "ab a*b? a*bc", "a*b?"},
    {"WholeWordRejectsInside", "cat", false, true, "cats concat cat. cat-like (cat)", "cat|cat|cat"},
    {"WholeWordApostropheSeparates", "cat", false, true, "cat's", "cat"},
    {"WholeWordUnderscoreSeparates", "cat", false, true, "cat_x", "cat"},
    {"WholeWordDigitsJoin", "cat", false, true, "cat9 9cat", ""},
    {"WholeWordAccentedLetterJoins", "caf", false, true, "café", ""},
    {"WholeWordPunctuationEdge", ".5", false, true, "1.5 x .5", ".5|.5"},
    {"WholeWordParagraphBoundary", "end", false, true, "end\rend\tend\vend", "end|end|end|end"},
    {"ParagraphCode", "a^pb", false, false, "a\rb ab", "a\rb"},
    {"Code13", "a^13b", false, false, "a\rb", "a\rb"},
    {"TabAndLineBreak", "^t^l^11^9", false, false, "\t\v\v\t", "\t\v\v\t"},
    {"PageBreak", "x^m", false, false, "x\fy", "x\f"},
    {"ColumnBreak", "^n^14", false, false, "\x0e\x0e", "\x0e\x0e"},
    {"NonBreakingCodes", "a^sb^~c^-d", false, false,
     "a\u00a0b\x1e"
     "c\x1f"
     "d",
     "a\u00a0b\x1e"
     "c\x1f"
     "d"},
    {"Dashes", "^+^=", false, false, "\u2014\u2013", "\u2014\u2013"},
    {"AnyChar", "c^?t", false, false, "cat cut c\rt ct", "cat|cut|c\rt"},
    {"AnyDigit", "^#^#", false, false, "a12b345", "12|34"},
    {"AnyLetter", "^$^$", false, false, "1ab2éz", "ab|éz"},
    {"WhiteSpaceRun", "a^wb", false, false, "a \t\u00a0 b ab a b", "a \t\u00a0 b|a b"},
    {"WhiteSpaceRunBacktracks", "a^w b", false, false, "a   b", "a   b"},
    {"Caret", "^^", false, false, "a^b", "^"},
    {"CharCode", "^065^0151", false, false, "A\u2014", "A\u2014"},
    {"UnicodeCode", "^u8364", false, false, "5\u20ac", "\u20ac"},
    {"UnicodeNonBmp", "^u128512", false, false, "x\U0001F600y", "\U0001F600"},
    // Which note a U+0002 is, and which break a '\f' is, comes from the story (FindCodesTest).
    {"PictureAndNoteMarks", "^g^2^a", false, false, "\x01\x02\x05", "\x01\x02\x05"},
    {"NoteKindUnknownWithoutStory", "^f", false, false, "\x02", ""},
    {"PageBreakCodes", "^m^12^u12", false, false, "\f\f\f", "\f\f\f"},
    // A straight quote typed in the find text finds the curly ones too, whatever the case option.
    {"DoubleQuoteFindsCurly", "\"a\"", false, false, "\"a\" \u201ca\u201d \u201da\u201c",
     "\"a\"|\u201ca\u201d|\u201da\u201c"},
    {"DoubleQuoteMatchCase", "\"A\"", true, false, "\u201cA\u201d \u201ca\u201d", "\u201cA\u201d"},
    {"SingleQuoteFindsCurly", "it's", false, false, "it's it\u2019s it\u2018s", "it's|it\u2019s|it\u2018s"},
    {"SingleQuoteNotDouble", "'", false, false, "\" \u201c", ""},
    {"CurlyQuoteFindsOnlyItself", "\u201cx", false, false, "\"x \u201cx \u201dx", "\u201cx"},
    {"QuoteCodeFindsOnlyStraight", "^34x^039", false, false, "\"x' \u201cx\u2019", "\"x'"},
    {"NonBmpLiteral", "\U0001D400b", false, false, "a\U0001D400B", "\U0001D400B"},
    {"SurrogatePairNotSplit", "\xed\xa0\xbd", false, false, "x", ""},
    // Plain characters between codes are matched as runs, folded as one.
    {"RunsBetweenCodes", "Ab^#Cd", false, false, "ab1cd AB2CD ab12cd aB3cD", "ab1cd|AB2CD|aB3cD"},
    {"RunsAroundNonBmp", "a\U00010400b", false, false, "A\U00010428B a\U00010400c", "A\U00010428B"},
    {"RunsAroundWhiteSpaceRun", "to^wbe", false, false, "TO  BE tobe to be", "TO  BE|to be"},
    {"RunLongerThanTheRest", "abc", true, false, "xxab", ""},
    {"RunMatchCase", "aBc", true, false, "abc aBc ABC", "aBc"},
};

// The last argument names each generated test after its row, so a failure points straight at that
// row.
INSTANTIATE_TEST_SUITE_P(Table, NormalFind, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalFind, MatchLiesInsideTheWindowWithContextOutside) {
    // Whole word is on, so a letter just outside the window still counts as context and can reject
    // a match.
    auto m = Matcher::compile(u"cat", normal(false, true));
    std::u16string text = u"concat cat";
    // The window starts inside "concat": "cat" there is not a whole word.
    auto found = m->find(text, 3, text.size());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->start, 7u);
    // A match running past the window's end is not reported.
    EXPECT_FALSE(m->find(text, 7, 9));
    // From 8 only "at" is left, which is shorter than the find text.
    EXPECT_FALSE(m->find(text, 8, text.size()));
}

// Copies of one text compiled on several threads share a pattern only where
// their options agree: a folded pattern never serves a search that matches case.
TEST(NormalFind, CopiesOfOneTextShareOnlyWhatTheirOptionsAllow) {
    // The second thread compiles a copy of the same SharedText. Every match case search must skip
    // "cat" at 0 and land on "Cat" at 4.
    const SharedText text = u"Cat";
    const std::u16string story = u"cat Cat";
    std::unique_ptr<Matcher> folded, exact;
    std::thread one([&] { folded = Matcher::compileShared(text, normal(false)); });
    std::thread two([&] { exact = Matcher::compileShared(SharedText(text), normal(true)); });
    one.join();
    two.join();
    EXPECT_EQ(folded->find(story, 0, story.size())->start, 0u);
    EXPECT_EQ(exact->find(story, 0, story.size())->start, 4u);
    // A later exact compile of the same text must still skip the lowercase "cat", whatever the
    // earlier compiles shared.
    const auto again = Matcher::compileShared(text, normal(true));
    EXPECT_EQ(again->find(story, 0, story.size())->start, 4u);
}

// An empty match at each position would also stall findAll, because pos would never move past
// m->start.
TEST(NormalFind, EmptyFindTextNeverMatches) {
    EXPECT_TRUE(findAll("", normal(), "abc").empty());
}

// One row of the replace table. replaceAll applies the replacement to every match, left to right.
struct ReplaceCase {
    const char* name;
    const char* find;
    bool matchCase;
    const char* replace;
    const char* text;
    const char* expected;
};

class NormalReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(NormalReplace, GivesTheExpectedText) {
    const ReplaceCase& c = GetParam();
    EXPECT_EQ(replaceAll(c.find, normal(c.matchCase), c.replace, c.text), c.expected);
}

// With match case off, an all-caps match uppercases the whole replacement. A match whose only
// capital is its first letter capitalises a replacement that has no capitals, and a single capital
// letter counts as capitalised. Mixed, lowercase, multi-word title case and letterless matches
// keep the replacement as typed. Uppercasing can change length: "straße" becomes "STRASSE".
const ReplaceCase kReplaceCases[] = {
    {"AsTyped", "cat", false, "dog", "a cat", "a dog"},
    {"AllCapsFoundGivesCaps", "abc", false, "xyz", "ABC", "XYZ"},
    {"AllCapsEvenWithMixedReplacement", "abc", false, "xYz", "ABC", "XYZ"},
    {"CapitalisedFoundCapitalisesLowerReplacement", "hi", false, "hello", "Hi there", "Hello there"},
    {"CapitalisedFoundKeepsReplacementWithCapitals", "hi", false, "hELLO", "Hi", "hELLO"},
    {"LowerFoundAsTyped", "hi", false, "Hello", "hi", "Hello"},
    {"SingleCapitalIsCapitalised", "a", false, "the", "A dog", "The dog"},
    {"MixedCaseFoundAsTyped", "iphone", false, "phone", "iPhone", "phone"},
    {"TitleCaseWordsAsTyped", "new york", false, "los angeles", "New York", "los angeles"},
    {"FoundWithoutLettersAsTyped", "12", false, "ab", "12", "ab"},
    {"CapitaliseSkipsLeadingPunctuation", "hi", false, "'hello'", "Hi", "'Hello'"},
    {"CapitaliseNotAfterDigit", "hi", false, "1st", "Hi", "1st"},
    {"CapsSharpS", "abc", false, "straße", "ABC", "STRASSE"},
    {"MatchCaseNoAdaptation", "ABC", true, "xyz", "ABC", "xyz"},
    {"ReplacementGrowsNoLoop", "a", false, "aa", "aaa", "aaaaaa"},
    {"ParagraphCodes", "x", false, "^p^t^l^m^n", "x", "\r\t\v\f\x0e"},
    {"NonBreakingCodes", "x", false, "^s^~^-^+^=^^", "x", "\u00a0\x1e\x1f\u2014\u2013^"},
    {"FoundText", "cat", false, "[^&]", "a cat", "a [cat]"},
    {"FoundTextCapsAdapted", "cat", false, "^&s", "CAT", "CATS"},
    {"CharCodes", "x", false, "^0151^13^65", "x", "\u2014\rA"},
    {"BackslashLiteralInNormalMode", "x", false, "\\1", "x", "\\1"},
    {"DeletesParagraphMarks", "^p^p", false, "^p", "a\r\r\r\rb", "a\r\rb"},
};

// Trace of DeletesParagraphMarks: the match at 1 becomes one \r and pos goes to 2. The match at 2
// becomes \r and pos goes to 3, where only "b" remains, giving "a\r\rb".
INSTANTIATE_TEST_SUITE_P(Table, NormalReplace, ::testing::ValuesIn(kReplaceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows with a null replace run with an empty replacement, so only the find text can raise the
// error.
struct BadCase {
    const char* name;
    const char* find;
    const char* replace;  // nullptr: the find text is the bad one
};

class BadCodes : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCodes, FailWithAClearError) {
    const BadCase& c = GetParam();
    // Matcher::compile takes only the find text, so a bad replacement surfaces at the first match.
    // That is why "x y" holds an "x" for the replace-only rows.
    try {
        replaceAll(c.find, normal(), c.replace ? c.replace : "", "x y");
        FAIL() << "no error";
    } catch (const EngineError& e) {
        // Every bad code must report kErrBadPattern with a message containing "valid", whether the
        // fault is in the find text or the replace text.
        EXPECT_EQ(e.number(), kErrBadPattern);
        EXPECT_NE(std::string(e.what()).find("valid"), std::string::npos) << e.what();
    }
}

// ^& and ^c are rejected in a find text. ^0, ^300 and ^999 lie outside the codes accepted, and
// ^u55296 names a surrogate (0xD800) rather than a character.
const BadCase kBadCases[] = {
    {"UnknownFindCode", "a^z", nullptr},      {"LoneCaretFind", "a^", nullptr},    {"FoundTextInFind", "^&", nullptr},
    {"ClipboardInFind", "^c", nullptr},       {"CodeOutOfRange", "^300", nullptr}, {"CodeZero", "^0", nullptr},
    {"UnicodeSurrogate", "^u55296", nullptr}, {"UnknownReplaceCode", "x", "^?"},   {"LoneCaretReplace", "x", "a^"},
    {"ReplaceCodeOutOfRange", "x", "^999"},
};

INSTANTIATE_TEST_SUITE_P(Table, BadCodes, ::testing::ValuesIn(kBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NormalFind, ClipboardInReplacementIsAnError) {
    // Unlike the table rows, this checks only that an EngineError is thrown for ^c in a
    // replacement, not its number or message.
    EXPECT_THROW(replaceAll("x", normal(), "^c", "x"), EngineError);
}

TEST(CaseFolding, SimpleFoldingKeepsUtf16Length) {
    // Folding the text in place relies on every code point folding to one of
    // the same UTF-16 length.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Values in the surrogate range are not code points, so they are skipped.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        char32_t f = find::foldCase(c);
        // A BMP code point must fold inside the BMP and a supplementary one outside it, so each
        // fold keeps its length of one or two units.
        ASSERT_EQ(c < 0x10000, f < 0x10000) << std::hex << static_cast<unsigned>(c);
    }
}

// The folding table is compiled from ICU's folding when the program is
// built; it must equal asking the ICU the program runs with, unit by unit.
TEST(CaseFolding, TheTableFoldsEveryUnitAsIcuDoes) {
    // The table is indexed by any UTF-16 unit, so it holds 0x10000 entries.
    const char16_t* table = find::foldUnitTable();
    std::u16string changing;
    for (char32_t c = 0; c < 0x10000; ++c) {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        const auto icu = static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
        // Surrogates map to themselves, and so does any unit whose ICU fold lies beyond the BMP,
        // because one unit cannot hold that result.
        const char32_t expected = surrogate || icu >= 0x10000 ? c : icu;
        ASSERT_EQ(table[c], expected) << std::hex << static_cast<unsigned>(c);
        if (expected != c) changing.push_back(static_cast<char16_t>(c));
    }
    // unitsThatFold must list exactly the units the table changes, in ascending order, as this
    // loop collects them.
    EXPECT_EQ(std::u16string(find::unitsThatFold()), changing);
    // The count check fails if both the table and ICU left almost every unit unchanged.
    EXPECT_GT(changing.size(), 1000u);
}

}  // namespace
}  // namespace tarnwick::word::testing
