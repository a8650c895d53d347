// Find.Execute on real stories: where each call moves the range and which
// boundaries a match never crosses.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick::word::test
