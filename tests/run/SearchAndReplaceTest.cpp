// SearchAndReplace11 on real stories: counts, replacements and where the
// range ends up.
#include <gtest/gtest.h>

#include "base/Utf.h"
#include "model/Entry.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::paragraphsXml;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

using text::u16;

// One table row: the Entry settings, the run mode, and what SearchAndReplace11 must return and
// leave behind. `text` splits paragraphs on \n to build the package, while `after` is the story as
// read back, where every paragraph ends in \r, so "a cat and a cat\nCAT" is expected back as "a
// dog and a dog\rDOG\r".
struct FindCase {
    const char* name;
    const char* text;  // paragraphs separated by \n
    const char* searchType;
    const char* find;
    const char* replace;
    bool matchCase;
    bool wholeWord;
    bool firstOnly;
    // With searchOnly the count covers every occurrence even when firstOnly is set (5 for "x x x x
    // x"); replacing with firstOnly counts only the one occurrence replaced.
    bool searchOnly;
    int count;
    const char* after;  // story text afterwards, paragraphs separated by \r
};

class SearchAndReplace : public ::testing::TestWithParam<FindCase> {};

// Builds a one-story .docx from c.text in a fresh folder, fills an Entry from the row and runs
// SearchAndReplace11 over the whole main story. Both the returned count and the story text
// afterwards are checked, so a row can fail on either one.
TEST_P(SearchAndReplace, CountsAndReplacesAsWordDoes) {
    const FindCase& c = GetParam();
    TempFolder dir;
    writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml(c.text))));
    Document doc(dir / "d.docx", u"", u"");
    Entry e;
    e.SearchType = u16(c.searchType);
    e.FindWhat = u16(c.find);
    e.ReplaceWith = u16(c.replace);
    e.MatchCase = c.matchCase;
    e.FindWholeWordOnly = c.wholeWord;
    e.ReplaceFirstOnly = c.firstOnly;
    WordConnector connector;
    // The range spans every paragraph of the main story, as the DOG in the second paragraph of the
    // ReplaceAll row shows.
    Range r = doc.Range();
    EXPECT_EQ(connector.SearchAndReplace11(r, e, c.searchOnly ? RunMode::SearchOnly : RunMode::Replace), c.count);
    EXPECT_EQ(text::toUtf8(doc.mainStory().text()), c.after);
}

// Worked rows: with matchCase off the replacement takes the case of what it replaces ("HI" gives
// "HELLO"). The search goes on after the inserted text, so "a" to "aa" counts 2 and does not loop.
// Hyphens and periods end a whole word, so "cat-like" matches but "cats" and "concat" do not.
// Search types match in any letter case ("use wildcards"), but "find all word form" in lower case
// behaves as a normal search, so "c*t" is matched literally.
const FindCase kFindCases[] = {
    {"ReplaceAll", "a cat and a cat\nCAT", "Normal Search", "cat", "dog", false, false, false, false, 3,
     "a dog and a dog\rDOG\r"},
    {"FirstOnlyReplacingCountsOne", "x x x x x", "Normal Search", "x", "y", true, false, true, false, 1, "y x x x x\r"},
    {"FirstOnlySearchOnlyCountsAll", "x x x x x", "Normal Search", "x", "y", true, false, true, true, 5, "x x x x x\r"},
    // The count is that of the text as it was, though the first replacement
    // keeps the second "a-" from standing as a whole word.
    {"WholeWordsSideBySideCountAsTheyWere", "a-a-a-", "Normal Search", "a-", "ab", false, true, false, false, 3,
     "aba-ab\r"},
    {"NoOccurrence", "nothing here", "Normal Search", "zzz", "y", false, false, false, false, 0, "nothing here\r"},
    {"MatchCase", "Cat cat", "Normal Search", "cat", "dog", true, false, false, false, 1, "Cat dog\r"},
    {"WholeWord", "cat cats concat cat-like cat.", "Normal Search", "cat", "dog", false, true, false, false, 3,
     "dog cats concat dog-like dog.\r"},
    // Whole-word tests after a replacement read the text as replaced so far.
    {"WholeWordSeesReplacedTextBefore", "a-a-", "Normal Search", "a-", "bb", false, true, false, false, 2, "bba-\r"},
    {"WholeWordReplacedAtStoryStart", "ab ab", "Normal Search", "ab", "x", false, true, false, false, 2, "x x\r"},
    {"CaseAdaptation", "Hi hi HI", "Normal Search", "hi", "hello", false, false, false, false, 3,
     "Hello hello HELLO\r"},
    {"NoLoopOnGrowingReplacement", "a a", "Normal Search", "a", "aa", false, false, false, false, 2, "aa aa\r"},
    {"AcrossRunsAndParagraphs", "end.\nStart", "Normal Search", ".^pS", "-s", true, false, false, false, 1,
     "end-start\r"},
    {"DoubleParagraphMarkToOne", "a\n\nb", "Normal Search", "^p^p", "^p", false, false, false, false, 1, "a\rb\r"},
    {"WildcardsTypedInLowerCase", "cat sat", "use wildcards", "c*t", "X", false, false, false, false, 1, "X sat\r"},
    {"WordFormsInLowerCaseIsNormal", "c*t cat", "find all word form", "c*t", "X", false, false, false, false, 1,
     "X cat\r"},
    {"WildcardGroups", "John Smith", "Use Wildcards", "(John) (Smith)", "\\2, \\1", false, false, false, false, 1,
     "Smith, John\r"},
    {"ReplacementSpecialCharacters", "a-b", "Normal Search", "-", "^t&<", false, false, false, false, 1, "a\t&<b\r"},
};

// Each row's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SearchAndReplace, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SearchAndReplaceRange, SearchOnlyLeavesTheRangeCollapsedAtItsStart) {
    TempFolder dir;
    writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml("one two one"))));
    Document doc(dir / "d.docx", u"", u"");
    Entry e;
    e.FindWhat = u"one";
    e.ReplaceWith = u"1";
    WordConnector connector;
    // In "one two one", offsets 4 to 11 cover "two one", so only the second "one" is counted.
    // Afterwards both ends of the range sit at 4.
    Range r = doc.Range(4, 11);
    EXPECT_EQ(connector.SearchAndReplace11(r, e, RunMode::SearchOnly), 1);
    EXPECT_EQ(r.Start(), 4);
    EXPECT_EQ(r.End(), 4);
}

// Called without a mode, the function replaces, as the changed text shows. "ab" (0 to 2) becomes
// "xyz", which lengthens the story to "xyz ab". The end of the range moves from 5 to 6, so the
// range still spans the text it covered.
TEST(SearchAndReplaceRange, ReplaceFirstOnlySpansTheRangeAfterwards) {
    TempFolder dir;
    writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml("ab ab"))));
    Document doc(dir / "d.docx", u"", u"");
    Entry e;
    e.FindWhat = u"ab";
    e.ReplaceWith = u"xyz";
    e.ReplaceFirstOnly = true;
    WordConnector connector;
    Range r = doc.Range(0, 5);
    EXPECT_EQ(connector.SearchAndReplace11(r, e), 1);
    EXPECT_EQ(r.Start(), 0);
    EXPECT_EQ(r.End(), 6);
    EXPECT_EQ(r.Text(), u"xyz ab");
}

// The unclosed bracket set makes the wildcard pattern fail. The call returns 0 rather than
// throwing, and the story stays "abc\r".
TEST(SearchAndReplaceRange, AFailingPatternIsLoggedAndCountsZero) {
    TempFolder dir;
    writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml("abc"))));
    Document doc(dir / "d.docx", u"", u"");
    Entry e;
    e.SearchType = u"Use Wildcards";
    e.FindWhat = u"[a-";
    e.ReplaceWith = u"x";
    WordConnector connector;
    Range r = doc.Range();
    EXPECT_EQ(connector.SearchAndReplace11(r, e), 0);
    EXPECT_EQ(doc.mainStory().text(), u"abc\r");
}

}  // namespace
}  // namespace tarnwick::word::test
