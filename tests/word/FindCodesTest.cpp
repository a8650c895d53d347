// The find codes for objects that share a character in the text (^f ^e ^b
// ^m ^12) or show only as their result (^d), and the field edges a match
// never crosses, whichever way a link is stored. Replacing whole fields: story/FieldReplaceTest.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/Find.h"
#include "word/Range.h"

namespace tarnwick::word::test {
namespace {

using testing::bodyOf;
using testing::docxParts;
using testing::partsOf;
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
    std::string body() { return bodyOf(partsOf(doc->serialise())[2].second); }
    std::string text() { return text::toUtf8(doc->mainStory().text()); }

    // Counts the way a row does: each hit moves the range on.
    int count(std::string_view find) {
        Range r = doc->Range();
        r.Find().Text(text::u16(find));
        int n = 0;
        while (r.Find().Execute()) ++n;
        return n;
    }
    void replaceAll(std::string_view find, std::string_view replacement) {
        Range r = doc->Range();
        r.Find().Text(text::u16(find));
        r.Find().Replacement().Text(text::u16(replacement));
        r.Find().Execute(wdReplaceAll);
    }
};

size_t occurrences(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// A footnote and an endnote reference, a PAGE field and a DATE field, a
// manual page break, and a section break (the paragraph carrying w:sectPr);
// the body's own w:sectPr ends the last section and is no break.
const char* const kObjects =
    "<w:p><w:r><w:t>One</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t xml:space=\"preserve\"> "
    "two</w:t></w:r><w:r><w:endnoteReference w:id=\"2\"/></w:r></w:p>"
    "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
    "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar "
    "w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
    "<w:r><w:br w:type=\"page\"/></w:r></w:p>"
    "<w:p><w:fldSimple w:instr=\" DATE \"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>"
    "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>end</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>last</w:t></w:r></w:p><w:sectPr/>";

struct CodeCase {
    const char* name;
    const char* find;
    int count;
    const char* textAfterReplace;  // the story after replacing every hit by "#"
    const char* goneFromXml;       // an element the replacement removes ("" none)
};

class FindCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FindCode, CountsOnlyItsObjectsAndReplacesSoundly) {
    const CodeCase& c = GetParam();
    Opened o(kObjects);
    ASSERT_EQ(o.text(), "One\x02 two\x02\rPage 3\f\rtoday\rend\flast\r");
    EXPECT_EQ(o.count(c.find), c.count);
    o.replaceAll(c.find, "#");
    EXPECT_EQ(o.text(), c.textAfterReplace);
    std::string body = o.body();
    // Note references and section breaks are never deleted by a replacement;
    // the text goes in front of a note mark and at the end of the section's last paragraph.
    EXPECT_EQ(occurrences(body, "<w:footnoteReference"), 1u);
    EXPECT_EQ(occurrences(body, "<w:endnoteReference"), 1u);
    EXPECT_EQ(occurrences(body, "<w:sectPr"), 2u);
    if (*c.goneFromXml) {
        EXPECT_EQ(occurrences(body, c.goneFromXml), 0u);
    }
    // Every field is whole after the edit.
    EXPECT_EQ(occurrences(body, "w:fldCharType=\"begin\""), 1u);
    EXPECT_EQ(occurrences(body, "w:fldCharType=\"separate\""), 1u);
    EXPECT_EQ(occurrences(body, "w:fldCharType=\"end\""), 1u);
    EXPECT_EQ(occurrences(body, "<w:fldSimple"), 1u);
}

const CodeCase kCodeCases[] = {
    {"Footnote", "^f", 1, "One#\x02 two\x02\rPage 3\f\rtoday\rend\flast\r", ""},
    {"Endnote", "^e", 1, "One\x02 two#\x02\rPage 3\f\rtoday\rend\flast\r", ""},
    {"EitherNote", "^2", 2, "One#\x02 two#\x02\rPage 3\f\rtoday\rend\flast\r", ""},
    {"SectionBreak", "^b", 1, "One\x02 two\x02\rPage 3\f\rtoday\rend#\flast\r", ""},
    {"ManualPageBreak", "^m", 1, "One\x02 two\x02\rPage 3#\rtoday\rend\flast\r", "w:type=\"page\""},
    {"PageOrSectionBreak", "^12", 2, "One\x02 two\x02\rPage 3#\rtoday\rend#\flast\r", "w:type=\"page\""},
    // "3" is the PAGE field's result: the match would leave the field.
    {"ResultThenPageBreak", "3^m", 0, "One\x02 two\x02\rPage 3\f\rtoday\rend\flast\r", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, FindCode, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindField, FindsEachWholeFieldAndNothingBesideIt) {
    Opened o(kObjects);
    EXPECT_EQ(o.count("^d"), 2);
    Range r = o.doc->Range();
    r.Find().Text(u"^d");
    ASSERT_TRUE(r.Find().Execute());
    EXPECT_EQ(text::toUtf8(r.Text()), "3");  // what the field shows
    // Next to other text a whole field never matches: that would cross its edge.
    EXPECT_THROW(o.count("Page ^d"), EngineError);
}

TEST(FindField, FindsANestedFieldOnceAsPartOfTheOuterOne) {
    Opened o(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>IF 1 = 1 </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>a</w:t></w:r><w:r><w:fldChar "
        "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar "
        "w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    // The outer field shows "a1"; the last field was never updated and shows nothing.
    EXPECT_EQ(o.count("^d"), 1);
}

// --- the edges of a field's result ---------------------------------------------------

// The same text with "link" shown by a w:hyperlink, by HYPERLINK fields of
// both encodings, and by a PAGE field's result.
struct LinkForm {
    const char* name;
    const char* body;
};

#define COMPLEX_FIELD(code)                                                                            \
    "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" code    \
    "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>link</w:t></w:r>" \
    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"

const LinkForm kLinkForms[] = {
    {"HyperlinkElement", "<w:hyperlink w:anchor=\"b\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"},
    {"HyperlinkSimpleField",
     "<w:fldSimple w:instr=\" HYPERLINK \\l &quot;b&quot; \"><w:r><w:t>link</w:t></w:r></w:fldSimple>"},
    {"HyperlinkComplexField", COMPLEX_FIELD(" HYPERLINK \\l &quot;b&quot; ")},
    {"PageField", COMPLEX_FIELD(" PAGE ")},
};

#undef COMPLEX_FIELD

std::string linkBody(const LinkForm& f) {
    return std::string("<w:p><w:r><w:t xml:space=\"preserve\">see the </w:t></w:r>") + f.body +
           "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r></w:p>";
}

class LinkEdges : public ::testing::TestWithParam<LinkForm> {};

TEST_P(LinkEdges, AMatchLiesInsideTheResultOrOutsideTheField) {
    struct Count {
        const char* find;
        int hits;
    };
    const Count counts[] = {
        {"link", 1},       // wholly inside the result
        {"the link", 0},   // from plain text into the result
        {"link here", 0},  // out of the result into plain text
        {"see the ", 1},   // wholly outside
        {"^d", 1},         // the link is a field like any other
    };
    Opened o(linkBody(GetParam()));
    ASSERT_EQ(o.text(), "see the link here\r");
    for (const Count& c : counts) EXPECT_EQ(o.count(c.find), c.hits) << c.find;

    o.replaceAll("e l", "E L");  // would join plain text and the result: nothing happens
    o.replaceAll("link", "road");
    EXPECT_EQ(o.text(), "see the road here\r");
    std::string body = o.body();
    size_t wrappers = occurrences(body, "<w:hyperlink") + occurrences(body, "<w:fldSimple") +
                      occurrences(body, "w:fldCharType=\"begin\"");
    EXPECT_EQ(wrappers, 1u);
    // The new text is the link's (or field's) result, not plain text beside it.
    size_t road = body.find("road"), tail = body.find(" here");
    size_t close =
        std::min({body.find("</w:hyperlink>"), body.find("</w:fldSimple>"), body.find("w:fldCharType=\"end\"")});
    EXPECT_LT(road, close);
    EXPECT_LT(close, tail);
}

INSTANTIATE_TEST_SUITE_P(Forms, LinkEdges, ::testing::ValuesIn(kLinkForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::word::test
