// Many random replacements over a body that mixes runs, markers, wrappers,
// fields, tables and tracked changes: after each one the text is what was
// asked for, and the saved package reopens with the same text.
#include <gtest/gtest.h>

#include <random>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

const char* kBody =
    "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Alpha </w:t></w:r>"
    "<w:proofErr w:type=\"spellStart\"/><w:r><w:t>be</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"x\"/><w:r><w:t>ta"
    "</w:t><w:tab/><w:t>gamma</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:hyperlink r:id=\"rId9\"><w:r><w:t>link text"
    "</w:t></w:r></w:hyperlink><w:ins w:id=\"5\" w:author=\"A\"><w:r><w:t>inserted</w:t></w:r></w:ins><w:del "
    "w:id=\"6\" "
    "w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r></w:del></w:p>"
    "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r><w:r>"
    "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Ann Author</w:t></w:r><w:r><w:fldChar "
    "w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> after field</w:t><w:br/><w:t>line</w:t></w:r></w:p>"
    "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t></w:r></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p></w:tc><w:tc>"
    "<w:p><w:r><w:t>cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
    "<w:sdt><w:sdtPr/><w:sdtContent><w:p><w:r><w:t>control</w:t></w:r></w:p></w:sdtContent></w:sdt>"
    "<w:p><w:r><w:t>The end</w:t></w:r></w:p><w:sectPr/>";

TEST(StoryRandomEdits, TextFollowsAndThePackageStaysReadable) {
    std::mt19937 rng(12345);
    const std::u16string pieces[] = {u"", u"x", u"Zed ", u"\t", u"a\rb", u"\r", u"  spaced  ", u"<&>", u"\U0001F600"};
    for (int round = 0; round < 60; ++round) {
        TempFolder dir;
        writeFile(dir / "r.docx", zipOf(docxParts(kBody)));
        Document doc(dir / "r.docx", u"", u"");
        Story& s = doc.mainStory();
        std::u16string expected = s.text();
        for (int step = 0; step < 6; ++step) {
            // A random span inside one window (as a match would be).
            auto windows = s.windows(0, static_cast<uint32_t>(s.length()));
            auto [a, b] = windows[rng() % windows.size()];
            uint32_t start = a + rng() % (b - a);
            uint32_t end = start + rng() % (b - start + 1);
            // Spans never split a surrogate pair (a match never does).
            auto low = [&](uint32_t p) {
                return p < s.text().size() && s.text()[p] >= 0xDC00 && s.text()[p] <= 0xDFFF;
            };
            if (low(start)) --start;
            if (low(end)) ++end;
            // A story's last paragraph mark stays: keep spans before it.
            if (end == static_cast<uint32_t>(s.length())) end = std::max(start, end - 1);
            const std::u16string& piece = pieces[rng() % std::size(pieces)];
            s.replace(static_cast<int32_t>(start), static_cast<int32_t>(end), piece);
            // Expected text: what was asked, except that a paragraph mark followed by a
            // table, a content control or the end cannot be deleted (it stays).
            std::u16string asked = expected;
            asked.replace(start, end - start, piece);
            if (s.text() != asked) {
                // Allowed difference: kept paragraph marks only.
                std::u16string kept = s.text();
                std::erase(kept, u'\r');
                std::erase(asked, u'\r');
                ASSERT_EQ(kept, asked) << "round " << round << " step " << step;
            }
            expected = s.text();
        }
        writeFile(dir / "out.docx", doc.serialise());
        Document again(dir / "out.docx", u"", u"");
        EXPECT_EQ(again.mainStory().text(), expected) << "round " << round;
    }
}

}  // namespace
}  // namespace tarnwick::word::test
