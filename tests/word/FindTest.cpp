// Find.Execute on real stories: where each call moves the range and which
// boundaries a match never crosses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/Range.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::paragraphsXml;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

TEST(FindExecute, MovesOntoEachHitAndStopsAtTheStoryEnd) {
    TempFolder dir;
    writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml("x1 x2\nx3"))));
    Document doc(dir / "d.docx", u"", u"");
    Range r = doc.Range(3, 5);  // "x2"
    r.Find().Text(u"x");
    std::vector<int32_t> starts;
    while (r.Find().Execute()) starts.push_back(r.Start());
    // The first call searches the range, later calls go on to the story's end, never wrapping to its start.
    EXPECT_EQ(starts, (std::vector<int32_t>{3, 6}));
}

TEST(FindExecute, MatchesNeverCrossACellEnd) {
    TempFolder dir;
    writeFile(dir / "d.docx",
              zipOf(docxParts("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ab</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cd"
                              "</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>")));
    Document doc(dir / "d.docx", u"", u"");
    Range r = doc.Range();
    r.Find().Text(u"b^?c");
    EXPECT_FALSE(r.Find().Execute());
    r = doc.Range();
    r.Find().Text(u"^?");
    int hits = 0;
    while (r.Find().Execute()) ++hits;
    EXPECT_EQ(hits, 5);  // a b c d and the final paragraph mark; no cell or row end
}

// A watch that holds back the replacements whose number (from 0) it is
// given, and notes each it was shown.
class HoldBack : public ReplacementWatch {
public:
    explicit HoldBack(std::vector<size_t> held) : mHeld(std::move(held)) {}
    bool replacing(std::u16string_view text, size_t start, size_t end, std::u16string_view replacement) override {
        seen.push_back(std::u16string(text.substr(start, end - start)) + u">" + std::u16string(replacement));
        return std::find(mHeld.begin(), mHeld.end(), seen.size() - 1) == mHeld.end();
    }
    std::vector<std::u16string> seen;

private:
    std::vector<size_t> mHeld;
};

struct WatchCase {
    const char* name;
    const char16_t* find;
    const char16_t* replace;
    bool wildcards;
    std::vector<std::u16string> seen;
};

class ReplaceWatch : public ::testing::TestWithParam<WatchCase> {
protected:
    void SetUp() override { writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml("a1 a2 a3 a4")))); }
    bool replace(Document& doc, ReplacementWatch& watch, int how) {
        Range r = doc.Range();
        r.Find().Text(GetParam().find);
        r.Find().Replacement().Text(GetParam().replace);
        r.Find().MatchWildcards(GetParam().wildcards);
        r.Find().watch(&watch);
        return r.Find().Execute(how);
    }
    TempFolder dir;
};

// Both ways a replace-all scans (on in the text as it was, with the replaced
// text copied in front, or in the text as replaced) pass a held-back
// occurrence by and go on after it.
TEST_P(ReplaceWatch, MakesOnlyWhatTheWatchAllowsAndShowsEachWithItsReplacement) {
    Document doc(dir / "d.docx", u"", u"");
    HoldBack all({1, 3});
    EXPECT_TRUE(replace(doc, all, wdReplaceAll));
    EXPECT_EQ(doc.Range().Text(), u"b1 a2 b3 a4\r");
    EXPECT_EQ(all.seen, GetParam().seen);
    // Replace-one asks too, and makes nothing when held back.
    HoldBack one({0});
    EXPECT_FALSE(replace(doc, one, wdReplaceOne));
    EXPECT_EQ(doc.Range().Text(), u"b1 a2 b3 a4\r");
    EXPECT_EQ(one.seen, std::vector<std::u16string>{GetParam().seen[1]});
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ReplaceWatch,
    ::testing::Values(WatchCase{"Normal", u"a", u"b", false, {u"a>b", u"a>b", u"a>b", u"a>b"}},
                      WatchCase{"Wildcards", u"a([0-9])", u"b\\1", true, {u"a1>b1", u"a2>b2", u"a3>b3", u"a4>b4"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A replace-all also tells how many occurrences a search hit by hit finds in
// the text as it was, which a run reports as its count. Where a replacement
// changes what the next search reads before its start (a whole word after
// "ab" instead of "a-"), the two differ: the count stays that of the text as
// it was.
struct CountCase {
    const char* name;
    const char* text;
    const char16_t* find;
    const char16_t* replace;
    bool wholeWord;
    bool wildcards;
    int64_t count;
    const char16_t* after;
};

class ReplaceAllCount : public ::testing::TestWithParam<CountCase> {
protected:
    void SetUp() override { writeFile(dir / "d.docx", zipOf(docxParts(paragraphsXml(GetParam().text)))); }
    void set(Range& r) {
        r.Find().Text(GetParam().find);
        r.Find().Replacement().Text(GetParam().replace);
        r.Find().MatchWholeWord(GetParam().wholeWord);
        r.Find().MatchWildcards(GetParam().wildcards);
    }
    TempFolder dir;
};

TEST_P(ReplaceAllCount, IsTheCountOfTheTextAsItWas) {
    Document counted(dir / "d.docx", u"", u"");
    Range r = counted.Range();
    set(r);
    int64_t hits = 0;
    while (r.Find().Execute()) ++hits;
    EXPECT_EQ(hits, GetParam().count);

    for (bool holdAll : {false, true}) {
        Document replaced(dir / "d.docx", u"", u"");
        Range all = replaced.Range();
        set(all);
        HoldBack held(holdAll ? std::vector<size_t>{0, 1, 2, 3, 4, 5} : std::vector<size_t>{});
        all.Find().watch(&held);
        all.Find().Execute(wdReplaceAll);
        EXPECT_EQ(all.Find().occurrencesBefore(), hits) << "held back: " << holdAll;
        if (!holdAll) {
            EXPECT_EQ(replaced.Range().Text(), GetParam().after);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ReplaceAllCount,
    ::testing::Values(CountCase{"Plain", "a1 a2 a3", u"a", u"bc", false, false, 3, u"bc1 bc2 bc3\r"},
                      CountCase{"WholeWordsSideBySide", "a-a-a-", u"a-", u"ab", true, false, 3, u"aba-ab\r"},
                      CountCase{"DeletedAtTheStart", "a a a", u"a", u"", true, false, 3, u"  \r"},
                      CountCase{"Wildcards", "a1 a2", u"a([0-9])", u"b\\1", false, true, 2, u"b1 b2\r"},
                      CountCase{"None", "x y", u"a", u"b", true, false, 0, u"x y\r"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::word::test
