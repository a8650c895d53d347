// Rows that cannot find anything are found before a run starts.
#include "run/RowCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "model/SearchTypes.h"

namespace tarnwick {
namespace {

// One parameter set: the middle row's find text and search type, whether it searches the body and
// the footer, and whether rowsThatFindNothing should name it, with which fault and which text its
// detail must contain; the name becomes the test's name.
struct RowCase {
    const char* name;
    std::u16string find;
    std::u16string type;
    bool body;
    bool footer;
    bool expectProblem;
    RowFault fault;
    const char* detail;  // a part of the engine's description, when there is one
};

class RowCheck : public ::testing::TestWithParam<RowCase> {};

// The case's row sits second, between two rows that find something, so at most one problem is
// expected and its row is 2: rows are counted by position from 1, not by their Item-7 tag.
TEST_P(RowCheck, NamesTheRowThatFindsNothing) {
    const RowCase& c = GetParam();
    Entries rows;
    // A good row before and after: the number is the row's position in the list.
    rows.Add(u"fine", u"", std::u16string(kNormalSearch), false, false, false, false, true, false, false, false, false,
             false, false, false, false, false, false, u"Item-1");
    rows.Add(c.find, u"x", c.type, false, false, false, false, c.body, false, c.footer, false, false, false, false,
             false, false, false, false, u"Item-7");
    rows.Add(u"also fine", u"", std::u16string(kUseWildcards), false, false, false, false, true, false, false, false,
             false, false, false, false, false, false, false, u"Item-9");
    const auto problems = rowsThatFindNothing(rows);
    if (!c.expectProblem) {
        EXPECT_TRUE(problems.empty());
        return;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].row, 2);
    EXPECT_EQ(problems[0].fault, c.fault);
    // An empty detail is found in any string, so cases with no engine description pass this check
    // whatever the detail says.
    EXPECT_NE(problems[0].detail.find(c.detail), std::string::npos) << problems[0].detail;
}

// NoPlaceComesFirst has both an empty find and no place and expects NoPlace, so the place check
// decides before the empty find; WildcardsInSmallLetters shows the type is matched without regard
// to letter case.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowCheck,
    ::testing::Values(
        RowCase{"Fine", u"colour", u"Normal Search", true, false, false, RowFault::NoPlace, ""},
        RowCase{"FooterOnlyIsAPlace", u"colour", u"Normal Search", false, true, false, RowFault::NoPlace, ""},
        RowCase{"NoPlace", u"colour", u"Normal Search", false, false, true, RowFault::NoPlace, ""},
        RowCase{"NoPlaceComesFirst", u"", u"Normal Search", false, false, true, RowFault::NoPlace, ""},
        RowCase{"EmptyFind", u"", u"Normal Search", true, false, true, RowFault::EmptyFind, ""},
        RowCase{"UnclosedBracket", u"[abc", u"Use Wildcards", true, false, true, RowFault::BadPattern,
                "\"[\" without its closing \"]\""},
        RowCase{"WildcardsInSmallLetters", u"(ab", u"use wildcards", true, false, true, RowFault::BadPattern, "("},
        RowCase{"GoodPattern", u"[a-c]@x", u"Use Wildcards", true, false, false, RowFault::NoPlace, ""},
        // Not a wildcard row: the bracket is a plain character.
        RowCase{"BracketInANormalRow", u"[abc", u"Normal Search", true, false, false, RowFault::NoPlace, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Odd i gets an empty find, so i = 1 and i = 3 fail and come back as rows 1 and 3, in that order.
TEST(RowCheck, EveryBadRowIsNamedInListOrder) {
    Entries rows;
    for (int i = 1; i <= 4; ++i)
        rows.Add(i % 2 ? u"" : u"ok", u"", std::u16string(kNormalSearch), false, false, false, false, true, false,
                 false, false, false, false, false, false, false, false, false, u"Item-" + std::u16string(1, u'0' + i));
    const auto problems = rowsThatFindNothing(rows);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].row, 1);
    EXPECT_EQ(problems[1].row, 3);
}

// The process-wide lexicon is loaded once, so this runs in a fresh process
// with the word lists moved away.
TEST(RowCheckDeathTest, AWordFormRowWithoutItsLexiconIsNamed) {
    // The threadsafe style runs the block in a freshly started copy of the test program, so the
    // variable is set before anything in that process has loaded the lexicon, and the parent's
    // environment stays as it was.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child answers through its exit code: 3 when exactly one NoLexicon problem names the
    // missing folder, 2 otherwise; the empty pattern accepts any stderr.
    EXPECT_EXIT(
        {
            setenv("TARNWICK_WORDNET_DIR", "/nonexistent/tarnwick-wordnet", 1);
            Entries rows;
            rows.Add(u"sit", u"", std::u16string(kFindAllWordForm), false, false, false, false, true, false, false,
                     false, false, false, false, false, false, false, false, u"Item-1");
            const auto problems = rowsThatFindNothing(rows);
            std::exit(problems.size() == 1 && problems[0].fault == RowFault::NoLexicon &&
                              problems[0].detail.find("tarnwick-wordnet") != std::string::npos
                          ? 3
                          : 2);
        },
        ::testing::ExitedWithCode(3), "");
}

}  // namespace
}  // namespace tarnwick
