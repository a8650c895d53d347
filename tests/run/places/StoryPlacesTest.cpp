// Body, headers, footers, shapes, inline text boxes and sub-documents of real packages.
#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "app/Application.h"
#include "base/Utf.h"
#include "word/Range.h"
#include "word/crypto/OfficeCrypto.h"

namespace tarnwick::places_test {
namespace {

// A header (root "hdr") or footer (root "ftr") part. Empty text gives a single empty paragraph,
// which these tests use as the empty header or footer.
std::string hdr(const char* root, const std::string& text) {
    return std::string(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:)") + root + " " +
           testing::kWordNamespaces + ">" + (text.empty() ? "<w:p/>" : para(text)) + "</w:" + root + ">";
}

// Section 1 (paragraph sectPr) with a primary header, an empty first-page
// header part and a footer; section 2 (body sectPr) with a header of its own.
PackageContent sections() {
    PackageContent s;
    s.body =
        para("old body") +
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rH1"/>)"
        R"(<w:headerReference w:type="first" r:id="rH0"/><w:footerReference w:type="default" r:id="rF1"/>)"
        R"(<w:footerReference w:type="even" r:id="rF0"/></w:sectPr></w:pPr><w:r><w:t>end of one</w:t></w:r></w:p>)" +
        para("second section") + R"(<w:sectPr><w:headerReference w:type="default" r:id="rH2"/></w:sectPr>)";
    // Each reference id in the two section properties resolves to one of these parts. header0 and
    // footer0 have no text.
    s.documentRels = {{"rH1", "header", "header1.xml"},
                      {"rH0", "header", "header0.xml"},
                      {"rH2", "header", "header2.xml"},
                      {"rF1", "footer", "footer1.xml"},
                      {"rF0", "footer", "footer0.xml"}};
    s.parts = {{"word/header1.xml", hdr("hdr", "old head, old again")},
               {"word/header0.xml", hdr("hdr", "")},
               {"word/header2.xml", hdr("hdr", "old head of two")},
               {"word/footer1.xml", hdr("ftr", "old foot")},
               {"word/footer0.xml", hdr("ftr", "")}};
    return s;
}

// Only "old body" is in the main story, so the count is 1. The headers also hold "old" but belong
// to a different pass.
TEST_F(PlacesTest, BodyPassCountsAndReplaces) {
    open(sections());
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceinbody(e);
    EXPECT_EQ(e.counts().BodyCount, 1);
    EXPECT_NE(body().find(">new body<"), std::string::npos);
    EXPECT_EQ(part("word/header1.xml").find("new"), std::string::npos);  // headers are not the body
}

// Only section 1's headers are searched. header1 holds "old" twice, and its empty first-page
// partner adds nothing, so the count is 2. header2 belongs to section 2 and keeps its text.
TEST_F(PlacesTest, HeadersOfSectionOneOnly) {
    open(sections());
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceHeader(e);
    EXPECT_EQ(e.counts().HeaderCount, 2);
    EXPECT_NE(part("word/header1.xml").find(">new head, new again<"), std::string::npos);
    EXPECT_NE(part("word/header2.xml").find(">old head of two<"), std::string::npos);
    EXPECT_EQ(errorLog(), "");
}

// footer1 holds one "old", and the empty even-page footer is skipped. Search-only leaves the text
// as it was, and the footer pass adds nothing to the header counter.
TEST_F(PlacesTest, FootersSkipEmptyOnesAndSearchOnlyChangesNothing) {
    setMode(RunMode::SearchOnly);
    open(sections());
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceFooter(e);
    EXPECT_EQ(e.counts().FooterCount, 1);
    EXPECT_NE(part("word/footer1.xml").find(">old foot<"), std::string::npos);
    EXPECT_EQ(e.counts().HeaderCount, 0);
}

// A floating text box stored twice (DrawingML and its VML fallback).
std::string textBox(const std::string& text, bool floating = true) {
    // floating picks wp:anchor and an absolutely positioned VML shape, or else wp:inline and a
    // shape with no position. The same text goes into both copies.
    std::string holder = floating ? "wp:anchor" : "wp:inline";
    return R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><)" + holder +
           R"(><wp:docPr id="1" name="Text Box"/><a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">)"
           R"(<wps:wsp><wps:txbx><w:txbxContent>)" +
           para(text) + R"(</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></)" + holder +
           R"(></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape style=")" +
           (floating ? "position:absolute;width:10pt" : "width:10pt") + R"("><v:textbox><w:txbxContent>)" + para(text) +
           R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>)";
}

// An anchored drawing whose graphic is a picture, so it has no text box.
std::string picture() {
    return R"(<w:p><w:r><w:drawing><wp:anchor><wp:docPr id="9" name="Picture"/><a:graphic>)"
           R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"/>)"
           R"(</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p>)";
}

// Steps one character past each hit, so matches that overlap are counted too.
size_t occurrences(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// With first-only, only the first box changes, and it changes in both its DrawingML and VML
// copies, counted once. The later run without first-only then finds the two remaining boxes, which
// gives 2.
TEST_F(PlacesTest, ShapePassEditsBothCopiesAndStopsAfterTheFirstWithFirstOnly) {
    PackageContent s;
    s.body = textBox("old one") + textBox("old two") + textBox("old three") + "<w:sectPr/>";
    open(s);
    Entry& e = row({u"old", u"new", true});
    connector.FindAndReplaceShape(e);
    EXPECT_EQ(e.counts().ShapeTextCount, 1);
    std::string b = body();
    EXPECT_EQ(occurrences(b, ">new one<"), 2u) << b;  // choice and fallback
    EXPECT_EQ(occurrences(b, ">old two<"), 2u);
    EXPECT_EQ(occurrences(b, ">old three<"), 2u);

    Entry& all = row({u"old", u"new"});
    connector.FindAndReplaceShape(all);
    EXPECT_EQ(all.counts().ShapeTextCount, 2);
    EXPECT_EQ(occurrences(body(), ">new three<"), 2u);
}

// The shape pass fails on the picture before it reaches the text box. It logs under its own name
// and counts nothing, and the box keeps "old" in both copies.
TEST_F(PlacesTest, PictureBeforeATextBoxEndsTheShapePass) {
    PackageContent s;
    s.body = picture() + textBox("old box") + "<w:sectPr/>";
    open(s);
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceShape(e);
    EXPECT_EQ(e.counts().ShapeTextCount, 0);
    EXPECT_EQ(occurrences(body(), ">old box<"), 2u);
    EXPECT_NE(errorLog().find("FindAndReplaceShape"), std::string::npos);
    // A picture has nothing to count: the document goes on.
    EXPECT_FALSE(connector.documentFailure());
}

// Floating box, then inline box, then picture. The floating pass never counts the inline box. The
// inline pass handles it later and leaves ShapeTextCount where it was.
TEST_F(PlacesTest, InlineTextBoxesHaveTheirOwnPass) {
    PackageContent s;
    s.body = textBox("old floating") + textBox("old inline", false) + picture() + "<w:sectPr/>";
    open(s);
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceShape(e);
    // The picture after the text box ends the floating pass, the inline box is not a floating shape.
    EXPECT_EQ(e.counts().ShapeTextCount, 1);
    EXPECT_EQ(occurrences(body(), ">old inline<"), 2u);
    connector.FindAndReplaceInlineShapes(e);
    EXPECT_EQ(e.counts().InlineShapeTextCount, 1);
    EXPECT_EQ(e.counts().ShapeTextCount, 1);
    EXPECT_EQ(occurrences(body(), ">new inline<"), 2u);
}

// The relationship target is percent-encoded, so "Chapter%202.docx" must be read as the file
// "Chapter 2.docx" beside the master. The sub-document holds "old" three times.
TEST_F(PlacesTest, SubDocumentsCountedOnceAndSavedInTheirOwnFiles) {
    PackageContent sub;
    sub.body = para("old one, old two") + para("old three") + "<w:sectPr/>";
    writeDocx(tmp / "Chapter 2.docx", sub);
    PackageContent master;
    master.body = para("Handbook") + R"(<w:subDoc r:id="rS"/>)" + "<w:sectPr/>";
    master.documentRels = {{"rS", "subDocument", "Chapter%202.docx", true}};
    open(master);
    // Taken after the master is opened, so any later change to the file comes from the passes.
    const std::string before = testing::readFile(tmp / "Chapter 2.docx");

    // Search-only run: counted, nothing written.
    setMode(RunMode::SearchOnly);
    Entry& s = row({u"old", u"new", true});
    connector.FindAndReplaceSubdocument1(s, RunMode::SearchOnly);
    connector.FindAndReplaceSubdocuments(s);
    // Together the two calls count each match in the sub-document once, and a search-only run
    // writes nothing.
    EXPECT_EQ(s.counts().SubDocumentCount, 3);
    EXPECT_EQ(testing::readFile(tmp / "Chapter 2.docx"), before);

    // Replacing run with first-only: the count pass counts all, the replace pass replaces one.
    setMode(RunMode::Replace);
    Entry& e = row({u"old", u"new", true});
    connector.FindAndReplaceSubdocument1(e, RunMode::SearchOnly);
    connector.FindAndReplaceSubdocuments(e);
    // The count stays at all 3 matches, but only the first one is replaced and saved to the
    // sub-document's own file. The master's body gets no "new".
    EXPECT_EQ(e.counts().SubDocumentCount, 3);
    word::Document saved(tmp / "Chapter 2.docx", u"", u"");
    EXPECT_EQ(saved.Range().Text(), u"new one, old two\rold three\r");
    EXPECT_EQ(body().find("new"), std::string::npos);
}

// The sub-document's settings turn on tracked changes, and the package links settings.xml so they
// are read.
TEST_F(PlacesTest, ASubDocumentThatTracksChangesNamesTheMastersAuthorAndDate) {
    PackageContent sub;
    sub.body = para("old one") + "<w:sectPr/>";
    sub.documentRels = {{"rS", "settings", "settings.xml"}};
    sub.parts = {{"word/settings.xml",
                  std::string("<w:settings ") + testing::kWordNamespaces + "><w:trackRevisions/></w:settings>"}};
    writeDocx(tmp / "chapter.docx", sub);
    PackageContent master;
    master.body = para("Handbook") + R"(<w:subDoc r:id="rM"/>)" + "<w:sectPr/>";
    master.documentRels = {{"rM", "subDocument", "chapter.docx", true}};
    // The author and date set here on the master's revisions are expected on the sub-document's
    // tracked deletion.
    open(master).revisions().setIdentity("Ann", "2026-01-02T03:04:05Z");
    Entry& e = row({u"old", u"new", true});
    connector.FindAndReplaceSubdocuments(e);
    const std::string xml = testing::readPart(tmp / "chapter.docx", "word/document.xml");
    EXPECT_NE(xml.find("w:author=\"Ann\" w:date=\"2026-01-02T03:04:05Z\"><w:r><w:delText>old</w:delText>"),
              std::string::npos)
        << xml;
}

// In a run, a sub-document opens with the run's passwords and is held like
// any document: one that another program holds stays as it is.
TEST_F(PlacesTest, ARunOpensSubDocumentsWithItsPasswordsAndHoldsThem) {
    // A whole run over a master with two sub-documents. One is encrypted with the project's open
    // password, and the other has a lock file that belongs to another host.
    PackageContent sub;
    sub.body = para("old text") + "<w:sectPr/>";
    writeDocx(tmp / "plain.docx", sub);
    writeDocx(tmp / "locked.docx", sub);
    // The encrypted file is made from the plain package's bytes, so after decryption it reads as
    // the same document.
    testing::writeFile(tmp / "secret.docx",
                       word::crypto::encryptPackage(testing::readFile(tmp / "plain.docx"), u"house key"));
    testing::writeFile(tmp / ".~lock.locked.docx#", "Ann,ann,another-host,01.01.2024 00:00,file:///p;");
    const std::string lockedBefore = testing::readFile(tmp / "locked.docx");
    PackageContent master;
    master.body = para("Handbook") + R"(<w:subDoc r:id="rA"/><w:subDoc r:id="rB"/>)" + "<w:sectPr/>";
    master.documentRels = {{"rA", "subDocument", "secret.docx", true}, {"rB", "subDocument", "locked.docx", true}};
    const auto masterPath = write(master, "master.docx");

    Application app;
    app.CurrentProject().PasswordForOpen = u"house key";
    app.Items().Add(u"old", u"new", u"Normal Search", false, false, false, false, false, false, false, false, true,
                    false, false, false, false, false, false, u"Item-1");
    int32_t processed = 0;
    // The path is passed as UTF-16. processed counts the files handled, which here is only the
    // master.
    connector.ReplaceFile(text::fromUtf8(masterPath.string()), app, app.Items(), processed);

    EXPECT_EQ(processed, 1);
    // Reopened with the same password: the replacement was saved and the file is still encrypted.
    word::Document secret(tmp / "secret.docx", u"house key", u"");
    EXPECT_EQ(secret.Range().Text(), u"new text\r");
    EXPECT_EQ(testing::readFile(tmp / "locked.docx"), lockedBefore);
    EXPECT_NE(errorLog().find("locked.docx"), std::string::npos) << errorLog();
    // No lock files stay behind for the sub-document or the master that the run opened itself.
    EXPECT_FALSE(std::filesystem::exists(tmp / ".~lock.secret.docx#"));
    EXPECT_FALSE(std::filesystem::exists(tmp / ".~lock.master.docx#"));
}

// A package without subDoc elements: both calls count nothing and log nothing.
TEST_F(PlacesTest, NoSubDocumentsNothingHappens) {
    open(sections());
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceSubdocument1(e, RunMode::SearchOnly);
    connector.FindAndReplaceSubdocuments(e);
    EXPECT_EQ(e.counts().SubDocumentCount, 0);
    EXPECT_EQ(errorLog(), "");
}

}  // namespace
}  // namespace tarnwick::places_test

namespace tarnwick::places_test {
namespace {

// No document was ever opened. Each pass logs its own name and returns without counting, and the
// connector keeps a failure saying that no document is open.
TEST_F(PlacesTest, PassWithoutADocumentLogsAndReturns) {
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceinbody(e);
    connector.FindReplaceCodes(e, true);
    std::string log = errorLog();
    EXPECT_NE(log.find("FindAndReplaceinbody"), std::string::npos);
    EXPECT_NE(log.find("FindReplaceCodes"), std::string::npos);
    EXPECT_EQ(e.counts().BodyCount, 0);
    // Nothing was searched: the document could not be reported with these counts.
    ASSERT_TRUE(connector.documentFailure());
    EXPECT_NE(std::string(connector.documentFailure()->what()).find("No document is open"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::places_test
