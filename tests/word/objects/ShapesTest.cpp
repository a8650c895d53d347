// A text frame is found whichever form holds its content: DrawingML, VML, and
// the VML choice of Strict documents, whose content lives in the wne namespace.
#include "word/objects/Shapes.h"

#include <gtest/gtest.h>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"

namespace tarnwick::word::test {
namespace {

using tarnwick::testing::docxParts;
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

}  // namespace
}  // namespace tarnwick::word::test
