// The story text as Word shows it, and replacements checked on the XML they leave.
#include <gtest/gtest.h>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/Package.h"

namespace tarnwick::word::test {
namespace {

using testing::bodyOf;
using testing::docxParts;
using testing::partsOf;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

using text::u16;

// Each instance writes the body into a fresh package in its own temporary folder and opens it;
// `dir` is declared before `doc`, so the document is destroyed before the folder is.
struct Opened {
    TempFolder dir;
    std::unique_ptr<Document> doc;
    explicit Opened(const std::string& body, const std::string& name = "t.docx") {
        writeFile(dir / name, zipOf(docxParts(body)));
        doc = std::make_unique<Document>(dir / name, u"", u"");
    }
    // Serialises the open document and strips the third part down to its body, so it relies on the
    // document part coming third in the serialised package.
    std::string body() { return bodyOf(partsOf(doc->serialise())[2].second); }
};

// --- text ------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    const char* body;
    // The expected main story text, which ends in "\r" for the story's last paragraph mark.
    const char* text;  // UTF-8; \a stands for a cell or row end
};

class StoryText : public ::testing::TestWithParam<TextCase> {};

TEST_P(StoryText, ShowsWhatWordShows) {
    Opened o(GetParam().body);
    EXPECT_EQ(text::toUtf8(o.doc->mainStory().text()), GetParam().text);
}

// Each case maps XML to the characters the story shows. Field codes, deleted text and hidden runs
// add nothing. A section break's mark shows as "\f". A table adds "\a" after each cell and one
// more for the row. Text in a text box stays out of the body story.
const TextCase kTextCases[] = {
    {"SplitRuns", "<w:p><w:r><w:t>Hel</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>lo</w:t></w:r></w:p>", "Hello\r"},
    {"Markers",
     "<w:p><w:proofErr w:type=\"spellStart\"/><w:r><w:t>Na</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
     "<w:r><w:t>me</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:proofErr w:type=\"spellEnd\"/></w:p>",
     "Name\r"},
    {"ControlElements",
     "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/><w:noBreakHyphen/>"
     "<w:softHyphen/><w:sym w:font=\"Wingdings\" w:char=\"F04A\"/><w:cr/></w:r></w:p>",
     "a\tb\vc\f\x1e\x1f(\v\r"},
    {"Wrappers",
     "<w:p><w:hyperlink r:id=\"rId9\"><w:r><w:t>li</w:t></w:r></w:hyperlink><w:smartTag w:uri=\"u\" w:element=\"e\">"
     "<w:r><w:t>nk</w:t></w:r></w:smartTag><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>s</w:t></w:r></w:sdtContent></"
     "w:sdt>"
     "<w:customXml w:element=\"x\"><w:r><w:t>!</w:t></w:r></w:customXml></w:p>",
     "links!\r"},
    {"TrackedChanges",
     "<w:p><w:r><w:t xml:space=\"preserve\">Price: </w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r>"
     "<w:delText>100</w:delText></w:r></w:del><w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>120</w:t></w:r></w:ins></w:p>",
     "Price: 120\r"},
    {"FieldResultNotCode",
     "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Ann</w:t></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\" TITLE "
     "\"><w:r><w:t>T</w:t></w:r></w:fldSimple></w:p>",
     "AnnT\r"},
    {"Table",
     "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></"
     "w:tr>"
     "</w:tbl><w:p/>",
     "a\ab\a\a\r"},
    {"SectionMarkAndHidden",
     "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>one</w:t></w:r><w:r><w:rPr><w:vanish/></w:rPr><w:t>hid</w:t></w:r></w:p>"
     "<w:p><w:r><w:t>two</w:t></w:r></w:p>",
     "one\ftwo\r"},
    {"TextBoxNotInBody",
     "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:drawing><wp:anchor><wps:txbx><w:txbxContent><w:p><w:r><w:t>box</w:t></w:r>"
     "</w:p></w:txbxContent></wps:txbx></wp:anchor></w:drawing></w:r><w:r><w:drawing><wp:inline/></w:drawing></w:r></"
     "w:p>",
     "a\x01\r"},
    {"NonBmpAndNbsp", "<w:p><w:r><w:t>x\xC2\xA0\xF0\x9F\x98\x80y</w:t></w:r></w:p>", "x\xC2\xA0\xF0\x9F\x98\x80y\r"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoryText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The story counts the emoji as two UTF-16 units and gives one unit each to the cell end, row end
// and final mark, so its length is 5. The Range text, by contrast, shows each cell or row end as
// "\r\a".
TEST(StoryText, PositionsCountUtf16UnitsAndCellEndsShowAsCrBell) {
    Opened o("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>\xF0\x9F\x98\x80</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>");
    Story& s = o.doc->mainStory();
    EXPECT_EQ(s.length(), 5);  // surrogate pair, cell end, row end, final mark
    EXPECT_EQ(o.doc->Range().Text(), u16("\xF0\x9F\x98\x80\r\a\r\a\r"));
}

// Positions are a0 b1 \a2 c3 d4 \a5 \a6 e7 f8 \r9. Windows leave out the cell and row ends and
// break at the field's begin and end. So "e", the result "f" and the final mark each stand alone.
TEST(StoryText, WindowsStopAtCellEndsAndFieldBoundaries) {
    Opened o(
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ab</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cd</w:t></w:r></w:p></w:tc>"
        "</w:tr></w:tbl><w:p><w:r><w:t>e</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r>"
        "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>f</w:t></w:r><w:r><w:fldChar "
        "w:fldCharType=\"end\"/></w:r>"
        "</w:p>");
    Story& s = o.doc->mainStory();
    ASSERT_EQ(s.text(), u"ab\acd\a\aef\r");
    std::vector<std::pair<uint32_t, uint32_t>> expected{{0, 2}, {3, 5}, {7, 8}, {8, 9}, {9, 10}};
    EXPECT_EQ(s.windows(0, static_cast<uint32_t>(s.length())), expected);
}

// The code story joins both instrText elements into " DOCPROPERTY Title ". The span 13 to 18 is
// "Title", and the edit lands in the second element, which gains xml:space because it now ends in
// a blank. The main story only shows the result "x".
TEST(StoryText, FieldCodeStoryHoldsTheCode) {
    Opened o(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DOCPROPERTY "
        "</w:instrText></w:r><w:r><w:instrText>Title </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/>"
        "</w:r><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    // The test takes the first marker of the main story to be the field's begin fldChar.
    pugi::xml_node begin = o.doc->mainStory().markers().front().node;
    Story& code = o.doc->fieldCodeStory(begin);
    EXPECT_EQ(code.text(), u" DOCPROPERTY Title ");
    code.replace(13, 18, u"Subject");
    EXPECT_EQ(code.text(), u" DOCPROPERTY Subject ");
    EXPECT_EQ(o.doc->mainStory().text(), u"x\r");
    EXPECT_NE(o.body().find("<w:instrText xml:space=\"preserve\">Subject </w:instrText>"), std::string::npos)
        << o.body();
}

// --- replacement on the XML -----------------------------------------------------------

struct EditCase {
    const char* name;
    const char* body;
    const char* find;  // UTF-8 text to replace (first occurrence in the story)
    const char* replacement;
    const char* expected;  // body XML after
};

class StoryEdit : public ::testing::TestWithParam<EditCase> {};

// Replaces the first occurrence of the find text, compares the body XML exactly, then checks the
// story text against the same edit made on the text of a freshly opened, unedited copy.
TEST_P(StoryEdit, EditsTheXml) {
    const EditCase& c = GetParam();
    Opened o(c.body);
    Story& s = o.doc->mainStory();
    size_t at = s.text().find(u16(c.find));
    ASSERT_NE(at, std::u16string::npos);
    s.replace(static_cast<int32_t>(at), static_cast<int32_t>(at + u16(c.find).size()), u16(c.replacement));
    EXPECT_EQ(o.body(), c.expected);
    // The text map follows the edit.
    if (u16(c.find).find(u'\x01') != std::u16string::npos) return;  // objects stay; the text check does not apply
    std::u16string before = Opened(c.body).doc->mainStory().text();
    before.replace(at, u16(c.find).size(), u16(c.replacement));
    // Any "\n" in the predicted text is compared as a paragraph mark.
    for (auto& ch : before)
        if (ch == u'\n') ch = u'\r';
    EXPECT_EQ(s.text(), before);
}

// Notable rows follow. In FirstCharacterFormattingWins, text spanning a bold and an italic run
// becomes bold, and the leftover " here" gains xml:space. In DeletedParagraphMarkJoins, the first
// paragraph's properties survive and the block-level bookmark moves inside. In
// SectionParagraphSplitMovesSectionProperties, sectPr goes to the paragraph that ends where the
// old mark did.
const EditCase kEditCases[] = {
    {"InsideOneRun", "<w:p><w:r><w:t>hello world</w:t></w:r></w:p>", "world", "there",
     "<w:p><w:r><w:t>hello there</w:t></w:r></w:p>"},
    {"FirstCharacterFormattingWins",
     "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Old </w:t></w:r><w:r><w:rPr><w:i/></w:rPr>"
     "<w:t>Name here</w:t></w:r></w:p>",
     "Old Name", "New",
     "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>New</w:t></w:r><w:r><w:rPr><w:i/></w:rPr>"
     "<w:t xml:space=\"preserve\"> here</w:t></w:r></w:p>"},
    {"MarkersKeptAtTheEdgeInOrder",
     "<w:p><w:r><w:t>Nam</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
     "<w:r><w:t>e!</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>",
     "Name", "Title",
     "<w:p><w:r><w:t>Title</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:bookmarkStart w:id=\"1\" w:name=\"b\"/>"
     "<w:r><w:t>!</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"},
    {"Escaping", "<w:p><w:r><w:t>x</w:t></w:r></w:p>", "x", "a<b&c>\"d\"",
     "<w:p><w:r><w:t>a&lt;b&amp;c&gt;\"d\"</w:t></w:r></w:p>"},
    {"SpacePreserved", "<w:p><w:r><w:t>ab cd</w:t></w:r></w:p>", "cd", "",
     "<w:p><w:r><w:t xml:space=\"preserve\">ab </w:t></w:r></w:p>"},
    {"ControlCharactersBecomeElements", "<w:p><w:r><w:t>a-b</w:t></w:r></w:p>", "-", "\t|\v|\f|\x0e|\x1e|\x1f",
     "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>|</w:t><w:br/><w:t>|</w:t><w:br w:type=\"page\"/><w:t>|</w:t>"
     "<w:br w:type=\"column\"/><w:t>|</w:t><w:noBreakHyphen/><w:t>|</w:t><w:softHyphen/><w:t>b</w:t></w:r></w:p>"},
    {"ParagraphMarkSplitsAndCopiesProperties",
     "<w:p w14:paraId=\"1\" xmlns:w14=\"x\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
     "<w:t>one two</w:t></w:r></w:p>",
     " ", "\r",
     "<w:p w14:paraId=\"1\" xmlns:w14=\"x\"><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
     "<w:t>one</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>two</w:t>"
     "</w:r></w:p>"},
    {"TwoParagraphMarksInsideHyperlink",
     "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a b</w:t></w:r></w:hyperlink><w:r><w:t>c</w:t></w:r></w:p>", " ",
     "\r\r",
     "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r></w:hyperlink></w:p><w:p/><w:p><w:hyperlink r:id=\"rId1\">"
     "<w:r><w:t>b</w:t></w:r></w:hyperlink><w:r><w:t>c</w:t></w:r></w:p>"},
    {"DeletedParagraphMarkJoins",
     "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:bookmarkStart w:id=\"3\" w:name=\"m\"/><w:p><w:pPr><w:jc w:val=\"right\"/>"
     "</w:pPr><w:r><w:t>two</w:t></w:r></w:p>",
     "e\rt", "e t",
     "<w:p><w:r><w:t>one t</w:t></w:r><w:bookmarkStart w:id=\"3\" w:name=\"m\"/><w:r><w:t>wo</w:t>"
     "</w:r></w:p>"},
    {"NonBmp", "<w:p><w:r><w:t>a\xF0\x9F\x98\x80\x62</w:t></w:r></w:p>", "\xF0\x9F\x98\x80",
     "\xF0\x9F\x8D\x95\xF0\x9F\x8D\x95", "<w:p><w:r><w:t>a\xF0\x9F\x8D\x95\xF0\x9F\x8D\x95\x62</w:t></w:r></w:p>"},
    {"InsertionStaysInsideTrackedInsertion",
     "<w:p><w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>120</w:t></w:r></w:ins></w:p>", "2", "5",
     "<w:p><w:ins w:id=\"2\" w:author=\"A\"><w:r><w:t>150</w:t></w:r></w:ins></w:p>"},
    {"DeletedTextUntouched",
     "<w:p><w:r><w:t>a</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>x</w:delText></w:r></w:del>"
     "<w:r><w:t>b</w:t></w:r></w:p>",
     "ab", "c",
     "<w:p><w:r><w:t>c</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>x</w:delText></w:r></w:del></w:p>"},
    {"FieldResultOnly",
     "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Ann</w:t></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
     "Ann", "Bob",
     "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Bob</w:t></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"},
    {"WholeRunsRemovedObjectsKept",
     "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t><w:drawing><wp:inline/></w:drawing></w:r>"
     "<w:r><w:t>c</w:t></w:r><w:r><w:t>d</w:t></w:r></w:p>",
     "ab\x01\x63", "X",
     "<w:p><w:r><w:t>X</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:t>d</w:t>"
     "</w:r></w:p>"},
    {"SectionParagraphSplitMovesSectionProperties",
     "<w:p><w:pPr><w:jc w:val=\"left\"/><w:sectPr><w:pgSz/></w:sectPr></w:pPr><w:r><w:t>a b</w:t></w:r></w:p>"
     "<w:p><w:r><w:t>z</w:t></w:r></w:p>",
     " ", "\r",
     "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val=\"left\"/>"
     "<w:sectPr><w:pgSz/></w:sectPr></w:pPr><w:r><w:t>b</w:t></w:r></w:p><w:p><w:r><w:t>z</w:t></w:r></w:p>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoryEdit, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The three values are a bell after valid text, a lone high surrogate and U+FFFF. Each throws, and
// the body stays the same, so not even the leading "x" of the first value is written.
TEST(StoryEditLimits, CharactersADocumentCannotHoldAreRefusedAndNothingChanges) {
    Opened o("<w:p><w:r><w:t>abc</w:t></w:r></w:p>");
    std::string before = o.body();
    for (std::u16string bad :
         {std::u16string(u"x\u0007"), std::u16string(1, char16_t(0xD800)), std::u16string(u"\uFFFF")}) {
        EXPECT_THROW(o.doc->mainStory().replace(0, 1, bad), EngineError);
    }
    EXPECT_EQ(o.body(), before);
}

// The replacement holds "\x01" where the found text had the drawing. No second object is made: the
// old drawing stays and ends up after the new text, giving "[ab]\x01\r".
TEST(StoryEditLimits, ObjectsStayAndAreNotInsertedTwice) {
    Opened o("<w:p><w:r><w:t>a</w:t><w:drawing><wp:inline/></w:drawing><w:t>b</w:t></w:r></w:p>");
    Story& s = o.doc->mainStory();
    ASSERT_EQ(s.text(),
              u"a\x01"
              u"b\r");
    s.replace(0, 3,
              u"[a\x01"
              u"b]");  // the found text put back around brackets
    EXPECT_EQ(s.text(), u"[ab]\x01\r");
}

// The text is "a\a\ab\r". Deleting all of it leaves the cell mark, the row mark and the final
// mark, with their paragraphs emptied to <w:p/>.
TEST(StoryEditLimits, TheStoryKeepsItsLastParagraphMarkAndCellMarks) {
    Opened o(
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>b</w:t></w:r></"
        "w:p>");
    Story& s = o.doc->mainStory();
    s.replace(0, s.length(), u"");
    EXPECT_EQ(s.text(), u"\a\a\r");
    EXPECT_EQ(o.body(), "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>");
}

// The text is a0 X1 b2 X3 c4 X5 \r6 X7 \r8. Single edits are applied from the last one back, so
// the earlier positions stay valid. That must give the same XML as one replaceMany pass, namely
// "a\rbyyc\rz\r".
TEST(StoryEditLimits, ManyEditsInOnePassMatchOneByOne) {
    const char* body =
        "<w:p><w:r><w:t>aXbXc</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>X</w:t></w:r></w:p><w:p><w:r><w:t>X</w:t></w:r>"
        "</w:p>";
    Opened many(body), single(body);
    std::vector<Story::Edit> edits{{1, 2, u"\r"}, {3, 4, u"yy"}, {5, 6, u""}, {7, 8, u"z"}};
    many.doc->mainStory().replaceMany(edits);
    for (size_t i = edits.size(); i-- > 0;)
        single.doc->mainStory().replace(edits[i].start, edits[i].end, edits[i].text);
    EXPECT_EQ(many.body(), single.body());
    EXPECT_EQ(many.doc->mainStory().text(), u"a\rbyyc\rz\r");
}

// A body with only sectPr has no paragraph and so no final mark; setting text makes a paragraph
// and puts it ahead of the section properties.
TEST(StoryEditLimits, TextInsertedIntoAnEmptyBodyPrecedesItsSectionProperties) {
    Opened o("<w:sectPr><w:pgSz/></w:sectPr>");
    EXPECT_EQ(o.doc->mainStory().text(), u"");
    o.doc->Range().Text(u"new");
    EXPECT_EQ(o.body(), "<w:p><w:r><w:t>new</w:t></w:r></w:p><w:sectPr><w:pgSz/></w:sectPr>");
}

// The scratch story holds exactly the text set, with no trailing mark. Replacing 0 to 5 swaps
// "Title" and keeps the blank. The "\r" stays as a plain character, and the document body never
// changes.
TEST(StoryScratch, HoldsExactlyTheTextSet) {
    Opened o("<w:p/>");
    Story& s = o.doc->scratchStory();
    s.setPlainText(u"Title ");
    EXPECT_EQ(s.text(), u"Title ");
    s.replace(0, 5, u"Sub\rject");
    EXPECT_EQ(s.text(), u"Sub\rject ");
    s.setPlainText(u"");
    EXPECT_EQ(s.text(), u"");
    EXPECT_EQ(o.body(), "<w:p/>");  // never part of the document
}

}  // namespace
}  // namespace tarnwick::word::test
