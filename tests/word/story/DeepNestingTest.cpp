// Hostile nesting: documents nested far deeper than Word allows fail with a
// clear error instead of exhausting the stack, and stay intact on disk.
#include <gtest/gtest.h>

#include <string>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/story/Story.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

struct NestingCase {
    const char* name;
    const char* open;   // repeated `depth` times
    const char* inner;  // once, in the middle
    const char* close;  // repeated `depth` times
    int depth;
    // Only emptiness is checked: any non-empty value wraps the nesting in one paragraph, needed
    // for run-level elements such as smart tags.
    const char* around = "";  // the paragraph that holds inline nesting
};

// Builds `depth` opening strings, the inner content once, then `depth` closing strings, so the
// result is well-formed at any depth.
std::string nested(const NestingCase& c) {
    std::string body = *c.around ? "<w:p>" : "";
    for (int i = 0; i < c.depth; ++i) body += c.open;
    body += c.inner;
    for (int i = 0; i < c.depth; ++i) body += c.close;
    if (*c.around) body += "</w:p>";
    return body;
}

class DeepNesting : public ::testing::TestWithParam<NestingCase> {};

TEST_P(DeepNesting, FailsClearlyAndLeavesTheFileAlone) {
    TempFolder dir;
    std::string bytes = zipOf(docxParts(nested(GetParam())));
    writeFile(dir / "deep.docx", bytes);
    // Opening succeeds; the depth error comes only when the story is read.
    Document doc(dir / "deep.docx", u"", u"");
    try {
        (void)doc.mainStory().text();
        FAIL() << "the story was read";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("nested too deeply"), std::string::npos) << e.what();
    }
    doc.Save();  // unchanged: the serialiser copes with any depth
    EXPECT_EQ(readFile(dir / "deep.docx"), bytes);
}

// Depths of 14000 to 31000 levels, each of which must be refused with an error instead of
// exhausting the stack.
const NestingCase kNestingCases[] = {
    {"Tables", "<w:tbl><w:tr><w:tc>", "<w:p/>", "</w:tc></w:tr></w:tbl><w:p/>", 14000},
    {"SmartTags", "<w:smartTag w:element=\"x\">", "<w:r><w:t>a</w:t></w:r>", "</w:smartTag>", 24000, "p"},
    {"ContentControls", "<w:sdt><w:sdtContent>", "<w:p/>", "</w:sdtContent></w:sdt>", 31000},
    {"CustomXml", "<w:customXml w:element=\"x\">", "<w:p/>", "</w:customXml>", 31000},
    {"InlineContentControls", "<w:sdt><w:sdtContent>", "<w:r><w:t>a</w:t></w:r>", "</w:sdtContent></w:sdt>", 31000,
     "p"},
};
INSTANTIATE_TEST_SUITE_P(Cases, DeepNesting, ::testing::ValuesIn(kNestingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeepNestingLimits, SectionsOfADeeplyNestedBodyFailClearly) {
    TempFolder dir;
    writeFile(dir / "deep.docx",
              zipOf(docxParts(nested({"", "<w:customXml w:element=\"x\">", "<w:p/>", "</w:customXml>", 50000}))));
    Document doc(dir / "deep.docx", u"", u"");
    // At 50000 levels of customXml, counting sections must throw an EngineError as well.
    EXPECT_THROW(doc.SectionsCount(), EngineError);
}

TEST(DeepNestingLimits, FiftyThousandLevelsOfUnknownMarkupOpenSearchAndSave) {
    // Elements the engine does not know are kept, never walked recursively.
    TempFolder dir;
    // 50000 levels of an element in a foreign namespace, inside a paragraph after the text to
    // search.
    std::string deep = nested({"", "<x:e>", "", "</x:e>", 50000});
    std::string body =
        "<w:p><w:r><w:t>find me</w:t></w:r></w:p><w:p><w:r><w:t>z</w:t></w:r><x:holder "
        "xmlns:x=\"urn:x\">" +
        deep + "</x:holder></w:p>";
    writeFile(dir / "deep.docx", zipOf(docxParts(body)));
    {
        Document doc(dir / "deep.docx", u"", u"");
        Story& story = doc.mainStory();
        // The unknown markup adds no characters, so the text is only the two paragraphs.
        EXPECT_EQ(story.text(), u"find me\rz\r");
        // Characters 0 to 4 are "find", so the text becomes "found me", and the save keeps the
        // deep markup readable on reopening.
        story.replace(0, 4, u"found");
        doc.Save();
    }
    Document again(dir / "deep.docx", u"", u"");
    EXPECT_EQ(again.mainStory().text(), u"found me\rz\r");
}

TEST(DeepNestingLimits, NestingJustInsideTheBoundIsRead) {
    TempFolder dir;
    // 900 levels of content controls must still read normally, giving "a\r".
    writeFile(dir / "t.docx", zipOf(docxParts(nested({"", "<w:sdt><w:sdtContent>", "<w:p><w:r><w:t>a</w:t></w:r></w:p>",
                                                      "</w:sdtContent></w:sdt>", 900}))));
    Document doc(dir / "t.docx", u"", u"");
    EXPECT_EQ(doc.mainStory().text(), u"a\r");
}

}  // namespace
}  // namespace tarnwick::word::test
