// One document's find calls share one search time: a pattern that stays
// under the limit of each call still stops once the document's time is spent.
#include <gtest/gtest.h>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/Find.h"
#include "word/find/SearchTimeBudget.h"
#include "word/find/WildcardMatcher.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

class SearchTimeBudgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTime = find::wildcardTimeLimit();
        mStack = find::wildcardStackLimit();
        // No limit per call: only the document's time can stop the search.
        find::setWildcardLimits(0, mStack);
        find::setDocumentSearchTime(std::chrono::milliseconds(100));
    }
    void TearDown() override {
        find::setWildcardLimits(mTime, mStack);
        find::setDocumentSearchTime(find::kDocumentSearchTime);
    }
    int32_t mTime = 0, mStack = 0;
};

std::string failureOf(Range& range, const std::u16string& pattern, bool wildcards) {
    Find& f = range.Find();
    f.Text(pattern);
    f.MatchWildcards(wildcards);
    try {
        f.Execute();
    } catch (const find::SearchStoppedError& e) {
        return e.what();
    }
    return "";
}

TEST_F(SearchTimeBudgetTest, ARunawayPatternStopsAndTheDocumentsLaterSearchesFailAtOnce) {
    TempFolder dir;
    // Backtracking over 40 letters takes 2^40 steps: without the document's time it would not end.
    writeFile(dir / "a.docx", zipOf(docxParts("<w:p><w:r><w:t>" + std::string(40, 'a') + " apple</w:t></w:r></w:p>")));
    Document doc(dir / "a.docx", u"", u"");
    Range runaway = doc.Range();
    std::string error = failureOf(runaway, u"(a@)@b", true);
    EXPECT_NE(error.find("\"(a@)@b\" ran past the time limit of the document"), std::string::npos) << error;
    // The time is the document's, not the call's: a plain search on it now fails too.
    Range plain = doc.Range();
    EXPECT_NE(failureOf(plain, u"apple", false).find("time limit of the document"), std::string::npos);
    // Another document has its own time.
    Document other(dir / "a.docx", u"", u"");
    Range fresh = other.Range();
    EXPECT_EQ(failureOf(fresh, u"apple", false), "");
}

}  // namespace
}  // namespace tarnwick::word::test
