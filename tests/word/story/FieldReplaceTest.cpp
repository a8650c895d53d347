// Replacing whole fields found with ^d: the field's begin, code, result and
// end give way to the new text, which takes the formatting of the first
// result run; tracked, the field goes into w:del and the text into w:ins; a
// field that cannot go whole is refused with the XML as it was.
#include <gtest/gtest.h>

#include <regex>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/Find.h"
#include "word/Range.h"
#include "word/crypto/CryptoTestSupport.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"

namespace tarnwick::word::test {
namespace {

using testing::bodyOf;
using testing::docxParts;
using testing::partsOf;
using testing::relationshipXml;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;
using text::u16;

#define BEGIN "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
#define SEPARATE "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
#define END "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
#define CODE(c) "<w:r><w:instrText xml:space=\"preserve\">" c "</w:instrText></w:r>"
#define RUN(rPr, t) "<w:r><w:rPr>" rPr "</w:rPr><w:t>" t "</w:t></w:r>"
#define BEFORE "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r>"
#define AFTER "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r></w:p>"

struct Opened {
    TempFolder dir;
    std::unique_ptr<Document> doc;
    Opened(const std::string& body, bool tracking) {
        std::string settings = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:settings ") +
                               testing::kWordNamespaces + ">" + (tracking ? "<w:trackRevisions/>" : "") +
                               "</w:settings>";
        writeFile(dir / "t.docx", zipOf(docxParts(body, relationshipXml({"rIdS", "settings", "settings.xml"}),
                                                  {{"word/settings.xml", settings}},
                                                  testing::contentTypeOverride("word/settings.xml"))));
        doc = std::make_unique<Document>(dir / "t.docx", u"", u"");
        doc->revisions().setIdentity("Ann", "2026-01-02T03:04:05Z");
    }
    std::string body() {
        for (auto& [name, bytes] : partsOf(doc->serialise()))
            if (name == "word/document.xml") return bodyOf(bytes);
        return {};
    }
    std::string text() { return text::toUtf8(doc->mainStory().text()); }
    int count(std::string_view find) {
        Range r = doc->Range();
        r.Find().Text(u16(find));
        int n = 0;
        while (r.Find().Execute()) ++n;
        return n;
    }
    void replaceAll(std::string_view find, std::string_view replacement) {
        Range r = doc->Range();
        r.Find().Text(u16(find));
        r.Find().Replacement().Text(u16(replacement));
        r.Find().Execute(wdReplaceAll);
    }
};

size_t occurrences(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// The body as it reads once every recorded deletion is accepted.
std::string withoutDeletions(const std::string& body) {
    return std::regex_replace(body, std::regex("<w:del [^>]*>.*?</w:del>"), "");
}

struct FieldCase {
    const char* name;
    const char* body;
    const char* rPr;       // the formatting the new text takes
    const char* textWith;  // the story after replacing the field by "new"
    const char* textWithout;
};

const FieldCase kFields[] = {
    // A bookmark around the field (the target of a REF) stays where it was.
    {"PageField",
     BEFORE "<w:bookmarkStart w:id=\"7\" w:name=\"target\"/>" BEGIN CODE(" PAGE ") SEPARATE RUN("<w:b/>", "3") END
     "<w:bookmarkEnd w:id=\"7\"/>" AFTER,
     "<w:b/>", "see new here\r", "see  here\r"},
    {"HyperlinkFieldWithFormattedResult",
     BEFORE BEGIN CODE(" HYPERLINK \\l &quot;b&quot; ") SEPARATE RUN("<w:rStyle w:val=\"Hyperlink\"/>", "li")
         RUN("<w:i/>", "nk") END AFTER,
     "<w:rStyle w:val=\"Hyperlink\"/>", "see new here\r", "see  here\r"},
    {"SimpleField", BEFORE "<w:fldSimple w:instr=\" DATE \">" RUN("<w:b/>", "today") "</w:fldSimple>" AFTER, "<w:b/>",
     "see new here\r", "see  here\r"},
    {"HyperlinkElement",
     BEFORE "<w:hyperlink w:anchor=\"b\"><w:bookmarkStart w:id=\"7\" w:name=\"target\"/>" RUN(
         "<w:u w:val=\"single\"/>", "link") "<w:bookmarkEnd w:id=\"7\"/></w:hyperlink>" AFTER,
     "<w:u w:val=\"single\"/>", "see new here\r", "see  here\r"},
    // The nested field is part of the outer one's result and goes with it.
    {"NestedFieldInResult",
     BEFORE BEGIN CODE("IF 1 = 1 ") SEPARATE RUN("<w:i/>", "a") BEGIN CODE("PAGE") SEPARATE RUN("<w:b/>", "1")
         END END AFTER,
     "<w:i/>", "see new here\r", "see  here\r"},
    // A field whose result runs over two paragraphs leaves one paragraph.
    {"ResultOverParagraphs",
     BEFORE BEGIN CODE("TOC") SEPARATE RUN("<w:b/>", "a") "</w:p><w:p>" RUN("<w:i/>", "b") END AFTER, "<w:b/>",
     "see new here\r", "see  here\r"},
};

class FieldReplace : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldReplace, TheWholeFieldGivesWayToTheText) {
    const FieldCase& c = GetParam();
    for (const char* repl : {"new", ""}) {
        SCOPED_TRACE(*repl ? "with text" : "with nothing");
        Opened o(c.body, false);
        o.replaceAll("^d", repl);
        EXPECT_EQ(o.text(), *repl ? c.textWith : c.textWithout);
        std::string body = o.body();
        for (const char* gone : {"fldChar", "instrText", "fldSimple", "hyperlink"})
            EXPECT_EQ(occurrences(body, gone), 0u) << gone << " in " << body;
        EXPECT_EQ(occurrences(body, "<w:bookmarkStart"), occurrences(c.body, "<w:bookmarkStart"));
        EXPECT_EQ(occurrences(body, "<w:bookmarkEnd"), occurrences(c.body, "<w:bookmarkEnd"));
        if (*repl) {
            EXPECT_EQ(occurrences(body, std::string("<w:r><w:rPr>") + c.rPr + "</w:rPr><w:t>new</w:t></w:r>"), 1u)
                << body;
            // The map follows the edit: a later row finds the new text, and no field.
            EXPECT_EQ(o.count("new"), 1);
        }
        EXPECT_EQ(o.count("^d"), 0);
    }
}

TEST_P(FieldReplace, TrackedTheFieldIsDeletedAndTheTextInserted) {
    const FieldCase& c = GetParam();
    for (const char* repl : {"new", ""}) {
        SCOPED_TRACE(*repl ? "with text" : "with nothing");
        Opened o(c.body, true);
        o.replaceAll("^d", repl);
        EXPECT_EQ(o.text(), *repl ? c.textWith : c.textWithout);
        std::string body = o.body();
        // Every field character and every code is inside a deletion, the codes as w:delInstrText.
        std::string accepted = withoutDeletions(body);
        for (const char* gone : {"fldChar", "instrText", "<w:t>li", "<w:t>3<"})
            EXPECT_EQ(occurrences(accepted, gone), 0u) << gone << " in " << body;
        EXPECT_EQ(occurrences(body, "<w:delInstrText"), occurrences(c.body, "<w:instrText"));
        EXPECT_EQ(occurrences(body, "w:fldCharType=\"begin\""), occurrences(body, "w:fldCharType=\"end\""));
        EXPECT_GT(occurrences(body, "<w:delText>"), 0u);
        if (*repl) {
            std::regex inserted(std::string("<w:ins [^>]*w:author=\"Ann\"[^>]*><w:r><w:rPr>") + c.rPr +
                                "</w:rPr><w:t>new</w:t></w:r></w:ins>");
            EXPECT_TRUE(std::regex_search(body, inserted)) << body;
            EXPECT_EQ(o.count("new"), 1);
        } else {
            EXPECT_EQ(occurrences(body, "<w:ins "), 0u);
        }
        EXPECT_EQ(o.count("^d"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldReplace, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldReplaceExact, APageFieldBecomesOneRunWithTheResultsFormatting) {
    Opened o(BEFORE BEGIN CODE(" PAGE ") SEPARATE RUN("<w:b/>", "3") END AFTER, false);
    o.replaceAll("^d", "x^py");
    EXPECT_EQ(o.body(),
              "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r>"
              "</w:p><w:p><w:r><w:rPr><w:b/></w:rPr><w:t>y</w:t></w:r>"
              "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r></w:p>");
}

// A field that shows nothing is not found, but the story can still replace it
// at its place; the text then takes the begin run's formatting.
TEST(FieldReplaceExact, AFieldWithoutResultTakesTheBeginRunsFormatting) {
    for (bool withText : {true, false}) {
        Opened o(BEFORE "<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>" CODE("PAGE") END AFTER,
                 false);
        ASSERT_EQ(o.count("^d"), 0);
        o.doc->mainStory().replace(4, 4, withText ? u"new" : u"", true);
        EXPECT_EQ(o.text(), withText ? "see new here\r" : "see  here\r");
        EXPECT_EQ(o.body(), std::string(BEFORE) + (withText ? RUN("<w:i/>", "new") : "") + AFTER);
    }
    // Where no field lies the story refuses.
    Opened o(BEFORE AFTER, false);
    EXPECT_THROW(o.doc->mainStory().replace(4, 4, u"new", true), EngineError);
}

// Fields that cannot go whole: the row fails and the XML stays byte for byte.
struct Refusal {
    const char* name;
    const char* body;
};

const Refusal kRefusals[] = {
    // The link holds the begin of a field whose end lies after it.
    {"LinkHoldsABeginWithoutItsEnd", "<w:p><w:hyperlink w:anchor=\"b\">" RUN("", "x") BEGIN CODE("PAGE")
                                         SEPARATE RUN("", "1") "</w:hyperlink>" END "</w:p>"},
    {"FieldSpansTableCells",
     "<w:tbl><w:tr><w:tc><w:p>" BEGIN CODE("PAGE") SEPARATE RUN("", "1") "</w:p></w:tc><w:tc><w:p>" RUN("", "2") END
     "</w:p></w:tc></w:tr></w:tbl><w:p/>"},
    {"FieldSpansASectionBreak", "<w:p><w:pPr><w:sectPr/></w:pPr>" BEGIN CODE("PAGE")
                                    SEPARATE RUN("", "1") "</w:p><w:p>" RUN("", "2") END "</w:p>"},
};

class FieldRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FieldRefusal, LeavesTheXmlAsItWas) {
    for (bool tracking : {false, true}) {
        Opened o(GetParam().body, tracking);
        ASSERT_GE(o.count("^d"), 1);
        std::string before = o.body();
        std::string text = o.text();
        EXPECT_THROW(o.replaceAll("^d", "new"), EngineError);
        EXPECT_EQ(o.body(), before);
        EXPECT_EQ(o.text(), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldReplaceInterop, PythonDocxReadsTheResult) {
    if (!crypto::test::pythonHasModules({"docx"})) GTEST_SKIP() << "python-docx is not installed";
    for (bool tracking : {false, true}) {
        std::string body;
        for (const FieldCase& c : kFields) body += c.body;
        Opened o(body, tracking);
        o.replaceAll("^d", "new");
        std::filesystem::path saved = o.dir / "saved.docx";
        writeFile(saved, o.doc->serialise());
        static const char* kScript = R"(import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
tracked = sys.argv[2] == 'tracked'
# Tracked, the two-paragraph result keeps its (deleted) mark and the new text lies in w:ins.
ok = len(texts) == 7 if tracked else texts == ['see new here'] * 6
sys.exit(0 if ok else 1)
)";
        ASSERT_EQ(std::size(kFields), 6u);
        EXPECT_EQ(crypto::test::runPython(kScript, {saved.string(), tracking ? "tracked" : "plain"}, ""), 0)
            << tracking;
    }
}

#undef BEGIN
#undef SEPARATE
#undef END
#undef CODE
#undef RUN
#undef BEFORE
#undef AFTER

}  // namespace
}  // namespace tarnwick::word::test
