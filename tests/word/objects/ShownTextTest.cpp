// One mapping from run content to the characters Word shows: the story, a
// bookmark's text and a field result read the same XML the same way, and a
// field result writes each character back as the element it came from.
#include <gtest/gtest.h>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/FieldUpdate.h"
#include "word/objects/Fields.h"
#include "word/story/Story.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

struct Opened {
    TempFolder dir;
    std::unique_ptr<Document> doc;
    explicit Opened(const std::string& body) {
        writeFile(dir / "t.docx", zipOf(docxParts(body)));
        doc = std::make_unique<Document>(dir / "t.docx", u"", u"");
    }
};

struct ShownCase {
    const char* name;
    const char* runs;  // the content of the bookmark "b"
    std::u16string shown;
};

class ShownText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownText, StoryAndBookmarkAgree) {
    Opened o(std::string("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>") + GetParam().runs +
             "<w:bookmarkEnd w:id=\"1\"/></w:p>");
    EXPECT_EQ(o.doc->mainStory().text(), GetParam().shown + u"\r");
    Bookmarks bookmarks({parts::main(*o.doc)});
    EXPECT_EQ(bookmarks.Text(u"b"), GetParam().shown);
}

const ShownCase kShownCases[] = {
    {"HiddenTextLeftOut",
     "<w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>secret</w:t></w:r><w:r><w:t>b</w:t></w:r>", u"ab"},
    {"VanishSwitchedOffShows", "<w:r><w:rPr><w:vanish w:val=\"0\"/></w:rPr><w:t>seen</w:t></w:r>", u"seen"},
    {"Breaks",
     "<w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:br w:type=\"page\"/><w:t>c</w:t><w:br w:type=\"column\"/><w:cr/></w:r>",
     u"a\vb\fc\x0E\v"},
    {"TabsHyphensSymbols",
     "<w:r><w:tab/><w:noBreakHyphen/><w:softHyphen/><w:sym w:font=\"Symbol\" w:char=\"F020\"/></w:r>", u"\t\x1E\x1F("},
};
INSTANTIATE_TEST_SUITE_P(Cases, ShownText, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ShownText, ReferenceResultKeepsEveryBreakKind) {
    Opened o(
        "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:r><w:t>a</w:t><w:br w:type=\"page\"/><w:t>b</w:t>"
        "<w:br w:type=\"column\"/><w:t>c</w:t><w:br/><w:t>d</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr>"
        "<w:t>hidden</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF b </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>old</w:t></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    PartXml main = parts::main(*o.doc);
    Bookmarks bookmarks({main});
    FieldContext context;
    context.bookmarks = &bookmarks;
    Fields fields(main);
    ASSERT_EQ(fields.Count(), 1);
    EXPECT_EQ(updateField(fields.Item(1), context), UpdateOutcome::Computed);
    o.doc->mainStory().invalidate();
    EXPECT_EQ(o.doc->mainStory().text(),
              u"a\fb\x0E"
              u"c\vd\ra\fb\x0E"
              u"c\vd\r");
    // Read back, the result equals what it was computed from: nothing left to update.
    Fields again(main);
    EXPECT_EQ(updateField(again.Item(1), context), UpdateOutcome::Unchanged);
}

}  // namespace
}  // namespace tarnwick::word::test
