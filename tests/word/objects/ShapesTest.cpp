// A text frame is found whichever form holds its content: DrawingML, VML, and
// the VML choice of Strict documents, whose content lives in the wne namespace.
#include "word/objects/Shapes.h"

#include <gtest/gtest.h>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"

namespace tarnwick::word::test {
namespace {

using tarnwick::testing::docxParts;
using tarnwick::testing::relationshipXml;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeFile;
using tarnwick::testing::zipOf;

struct FrameCase {
    const char* name;
    const char* runContent;  // inside w:r
};

constexpr const char* kBoxText = "<w:p><w:r><w:t>Boxed</w:t></w:r></w:p>";

class ShapeTextFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(ShapeTextFrame, ReadsTheBoxText) {
    TempFolder dir;
    std::string body = std::string("<w:p><w:r>") + GetParam().runContent + "</w:r></w:p>";
    const std::string marker = "BOX";
    body.replace(body.find(marker), marker.size(), kBoxText);
    writeFile(dir / "a.docx", zipOf(docxParts(body)));
    Document doc(dir / "a.docx", u"", u"");
    Shapes shapes(doc);
    ASSERT_EQ(shapes.Count(), 1);
    EXPECT_EQ(shapes.item(1).frame, ShapeList::Frame::Text);
    EXPECT_EQ(shapes.TextRange(1).Text().substr(0, 5), u"Boxed");
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ShapeTextFrame,
    ::testing::Values(
        FrameCase{"DrawingML",
                  "<w:drawing><wp:anchor><a:graphic "
                  "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:graphicData><wps:wsp><wps:txbx>"
                  "<w:txbxContent>BOX</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor>"
                  "</w:drawing>"},
        FrameCase{"Vml",
                  "<w:pict><v:shape style='position: absolute'><v:textbox><w:txbxContent>BOX</w:txbxContent>"
                  "</v:textbox></v:shape></w:pict>"},
        FrameCase{"VmlStrictChoice",
                  "<w:pict><v:shape style='position:absolute'><v:textbox>"
                  "<wne:txbxContent xmlns:wne='http://schemas.microsoft.com/office/word/2006/wordml'>BOX"
                  "</wne:txbxContent></v:textbox></v:shape></w:pict>"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lists found before the body's own replacements are kept after them: they
// must equal what a new walk of the edited body finds, node for node, even when
// the replacement splits, joins or wraps (tracked) the runs around the drawings.
class ShapesAfterReplacing : public ::testing::TestWithParam<bool> {};

TEST_P(ShapesAfterReplacing, EqualAFreshWalk) {
    const bool tracking = GetParam();
    const std::string box = std::string(
                                "<w:drawing><wp:anchor><a:graphic "
                                "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>"
                                "<a:graphicData><wps:wsp><wps:txbx><w:txbxContent>") +
                            kBoxText +
                            "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
    const std::string picture =
        "<w:drawing><wp:inline><a:graphic "
        "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:graphicData/>"
        "</a:graphic></wp:inline></w:drawing>";
    const std::string body = "<w:p><w:r><w:t xml:space='preserve'>Before </w:t>" + box +
                             "<w:t>after</w:t></w:r></w:p>" + "<w:p><w:r><w:t>Next</w:t>" + picture +
                             "<w:t>tail</w:t></w:r></w:p>";
    const std::string settings = std::string("<w:settings ") + testing::kWordNamespaces + ">" +
                                 (tracking ? "<w:trackRevisions/>" : "") + "</w:settings>";
    TempFolder dir;
    writeFile(dir / "s.docx",
              zipOf(docxParts(body, relationshipXml({"rIdS", "settings", "settings.xml"}),
                              {{"word/settings.xml", settings}}, testing::contentTypeOverride("word/settings.xml"))));
    Document doc(dir / "s.docx", u"", u"");
    ASSERT_EQ(doc.revisions().tracking(), tracking);
    ASSERT_EQ(Shapes(doc).Count(), 1);
    ASSERT_EQ(InlineShapes(doc).Count(), 1);
    Story& main = doc.mainStory();
    // In "Before after\rNext\x01tail": one span over the floating drawing and the paragraph mark, one from the picture
    // on.
    main.replaceMany({{2, 15, u"X"}, {17, 19, u"Z"}});
    Shapes keptFloating(doc);
    InlineShapes keptInline(doc);
    main.invalidate();  // an outside edit: the next lists come from a new walk
    Shapes freshFloating(doc);
    InlineShapes freshInline(doc);
    ASSERT_EQ(keptFloating.Count(), freshFloating.Count());
    ASSERT_EQ(keptInline.Count(), freshInline.Count());
    EXPECT_EQ(keptFloating.item(1).anchor, freshFloating.item(1).anchor);
    EXPECT_EQ(keptFloating.item(1).story, freshFloating.item(1).story);
    EXPECT_EQ(keptInline.item(1).anchor, freshInline.item(1).anchor);
    EXPECT_EQ(keptFloating.TextRange(1).Text().substr(0, 5), u"Boxed");
}

INSTANTIATE_TEST_SUITE_P(Tracking, ShapesAfterReplacing, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Tracked" : "Direct"); });

// A body whose bytes hold no drawing has no shapes; once an outside edit has
// added one, the bytes say nothing any more and the drawing is found.
TEST(ShapesWithoutDrawings, AreFoundOnceAnOutsideEditAddsOne) {
    TempFolder dir;
    writeFile(dir / "n.docx", zipOf(docxParts("<w:p><w:r><w:t>A drawing, a pict, an object</w:t></w:r></w:p>")));
    Document doc(dir / "n.docx", u"", u"");
    EXPECT_EQ(Shapes(doc).Count(), 0);
    EXPECT_EQ(InlineShapes(doc).Count(), 0);
    pugi::xml_document& xml = doc.partXml(doc.mainPartName());
    pugi::xml_node run = xml.document_element().child("w:body").child("w:p").child("w:r");
    pugi::xml_document added;
    ASSERT_TRUE(added.load_string("<w:drawing><wp:inline/></w:drawing>"));
    run.append_copy(added.first_child());
    doc.markPartChanged(doc.mainPartName());
    doc.mainStory().invalidate();
    EXPECT_EQ(Shapes(doc).Count(), 0);
    EXPECT_EQ(InlineShapes(doc).Count(), 1);
}

}  // namespace
}  // namespace tarnwick::word::test
