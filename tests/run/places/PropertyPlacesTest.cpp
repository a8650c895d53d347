// Hyperlink addresses, properties, bookmark names, drop-down choices and field codes of real packages.
#include <gtest/gtest.h>

#include "PackageFixture.h"
#include "run/Places.h"
#include "word/Range.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/Fields.h"

namespace tarnwick::places_test {
namespace {

// Core properties with traps built in. The title has two blanks after it, the subject holds only
// blanks, and the created value is typed as a W3CDTF date. The property tests below depend on each
// of these.
const std::string kCoreXml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><cp:coreProperties )"
    R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><dc:title>Old title  </dc:title>)"
    R"(<dc:subject>   </dc:subject><dc:creator>Old author</dc:creator>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2023-11-20T10:00:00Z</dcterms:created></cp:coreProperties>)";

// Wraps the given property elements in a custom-properties root that declares the vt namespace. An
// empty argument still gives a valid part that has no properties.
std::string customXml(const std::string& props) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Properties )"
           R"(xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
           R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)" +
           props + "</Properties>";
}

// One custom property. The type becomes the vt element that holds the value, so "lpwstr" makes a
// text property and "i4" makes a number property, and the pass has to respect that type when it
// writes back.
std::string prop(int pid, const std::string& name, const std::string& type, const std::string& value) {
    return R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid=")" + std::to_string(pid) + R"(" name=")" +
           name + R"("><vt:)" + type + ">" + value + "</vt:" + type + "></property>";
}

// One body paragraph plus the core and custom parts, both reached through package-level
// relationships. The core part is parts[0]; the field-code test below relies on that order when it
// swaps in its own core XML.
PackageContent withProperties(const std::string& customProps) {
    PackageContent s;
    s.body = para("Body text") + "<w:sectPr/>";
    s.parts = {{"docProps/core.xml", kCoreXml}, {"docProps/custom.xml", customXml(customProps)}};
    s.packageRels = {{"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                      "docProps/core.xml"},
                     {"rId3", "custom-properties", "docProps/custom.xml"}};
    return s;
}

// The fourth relationship field marks the target as external, and its address is relative. The
// test runs the same package twice: a search-only pass must count the match without touching the
// target, and a replacing pass must rewrite it.
TEST_F(PlacesTest, HyperlinkRelativeAddress) {
    PackageContent s;
    s.body = R"(<w:p><w:hyperlink r:id="rL"><w:r><w:t>page</w:t></w:r></w:hyperlink></w:p><w:sectPr/>)";
    s.documentRels = {{"rL", "hyperlink", "old/page.htm", true}};
    setMode(RunMode::SearchOnly);
    open(s);
    // Search-only: counted once, but the Target attribute is checked below to be unchanged.
    Entry& found = row({u"old", u"new"});
    connector.FindAndReplaceHyperLink(found);
    EXPECT_EQ(found.counts().HyperlinkAddressCount, 1);
    EXPECT_NE(part("word/_rels/document.xml.rels").find(R"(Target="old/page.htm")"), std::string::npos);

    // open(s) writes doc.docx again from s, so this replacing pass starts from the original
    // relative target and not from anything the first pass did.
    setMode(RunMode::Replace);
    open(s);
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceHyperLink(e);
    EXPECT_EQ(e.counts().HyperlinkAddressCount, 1);
    // The rewritten target keeps TargetMode External. The body, which holds only the relationship
    // id, stays the same byte for byte.
    EXPECT_NE(part("word/_rels/document.xml.rels").find(R"(Target="new/page.htm" TargetMode="External")"),
              std::string::npos);
    EXPECT_EQ(body(), R"(<w:p><w:hyperlink r:id="rL"><w:r><w:t>page</w:t></w:r></w:hyperlink></w:p><w:sectPr/>)");
    EXPECT_TRUE(messages.notices().empty());
}

// "Old" occurs in the title and the creator, which gives a count of 2. The subject holds only
// blanks and is skipped, not counted. "Old title  " becomes "New title", so the blanks on the
// right are dropped in the value that is written.
TEST_F(PlacesTest, BuiltInPropertiesTrimmedOnTheRightAndBlankOnesSkipped) {
    open(withProperties(""));
    Entry& e = row({u"Old", u"New"});
    connector.FindAndReplaceBuiltinProperties(e);
    EXPECT_EQ(e.counts().BuiltinPropertyCount, 2);
    std::string core = part("docProps/core.xml");
    EXPECT_NE(core.find("<dc:title>New title</dc:title>"), std::string::npos) << core;
    EXPECT_NE(core.find("<dc:creator>New author</dc:creator>"), std::string::npos);
    EXPECT_NE(core.find("<dc:subject>   </dc:subject>"), std::string::npos);
    EXPECT_EQ(body(), para("Body text") + "<w:sectPr/>");  // nothing was put into the text
    EXPECT_EQ(errorLog(), "");

    // A date read as text and written back as a date.
    Entry& d = row({u"2023", u"2024"});
    // Same open document, new entry. Only the created value contains "2023". It is matched as
    // text, and the result must still be written as a full timestamp in the date element.
    connector.FindAndReplaceBuiltinProperties(d);
    EXPECT_EQ(d.counts().BuiltinPropertyCount, 1);
    EXPECT_NE(part("docProps/core.xml").find(">2024-11-20T10:00:00Z<"), std::string::npos);
}

// Client "  Alpha  " becomes "  Beta": the leading blanks stay and the trailing ones go. Blank
// holds only blanks and is skipped. Alpha2 becomes "Beta again". Count holds no "Alpha". That
// makes 2.
TEST_F(PlacesTest, CustomPropertiesKeepLeadingBlanksAndTypes) {
    open(withProperties(prop(2, "Client", "lpwstr", "  Alpha  ") + prop(3, "Blank", "lpwstr", "   ") +
                        prop(4, "Count", "i4", "12") + prop(5, "Alpha2", "lpwstr", "Alpha again")));
    Entry& e = row({u"Alpha", u"Beta"});
    connector.FindAndReplaceCustomProperties(e);
    EXPECT_EQ(e.counts().CustomPropertyCount, 2);
    std::string custom = part("docProps/custom.xml");
    EXPECT_NE(custom.find("<vt:lpwstr>  Beta</vt:lpwstr>"), std::string::npos) << custom;
    EXPECT_NE(custom.find("<vt:lpwstr>Beta again</vt:lpwstr>"), std::string::npos);
    // The property that holds only blanks is written back unchanged.
    EXPECT_NE(custom.find("<vt:lpwstr>   </vt:lpwstr>"), std::string::npos);

    // A number property given text ends the pass with a logged failure; what came before stays.
    Entry& n = row({u"12", u"twelve"});
    // "12" matches inside the i4 property, so the count is 1. The text "twelve" cannot be stored
    // as a number, so the old value is kept and the error log names this pass.
    connector.FindAndReplaceCustomProperties(n);
    EXPECT_EQ(n.counts().CustomPropertyCount, 1);
    EXPECT_NE(part("docProps/custom.xml").find("<vt:i4>12</vt:i4>"), std::string::npos);
    EXPECT_NE(errorLog().find("FindAndReplaceCustomProperties"), std::string::npos);
    // Counted, and the value the property cannot take left as it was: the document goes on.
    EXPECT_FALSE(connector.documentFailure());
}

// Two bookmarks in one paragraph: id 1 "OldName" around "marked", and id 2 "temp" around "own
// temp". The bookmark tests start from this package.
PackageContent withBookmarks() {
    PackageContent s;
    s.body =
        R"(<w:p><w:bookmarkStart w:id="1" w:name="OldName"/><w:r><w:t>marked</w:t></w:r><w:bookmarkEnd w:id="1"/>)"
        R"(<w:bookmarkStart w:id="2" w:name="temp"/><w:r><w:t>own temp</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p><w:sectPr/>)";
    return s;
}

// Renaming creates a bookmark with the next free id, 3, around the same run as the old one and
// removes the old name. The "temp" bookmark, which does not match, keeps its id and name.
TEST_F(PlacesTest, BookmarkRenamedAtTheSamePlace) {
    open(withBookmarks());
    Entry& e = row({u"Old", u"New"});
    connector.findReplaceBookMarkName(e);
    EXPECT_EQ(e.counts().BookMarkNameCount, 1);
    std::string b = body();
    EXPECT_NE(
        b.find(R"(<w:bookmarkStart w:id="3" w:name="NewName"/><w:r><w:t>marked</w:t></w:r><w:bookmarkEnd w:id="3"/>)"),
        std::string::npos)
        << b;
    EXPECT_EQ(b.find("OldName"), std::string::npos);
    EXPECT_NE(b.find(R"(<w:bookmarkStart w:id="2" w:name="temp"/><w:r><w:t>own temp</w:t>)"), std::string::npos);
}

// The replacement ends with a blank. The match is still counted, but the rename is refused with
// exactly one notice, the old name stays, and nothing goes to the error log.
TEST_F(PlacesTest, BookmarkNameWithABlankIsRefusedWithAMessage) {
    open(withBookmarks());
    Entry& e = row({u"Old", u"New "});
    connector.findReplaceBookMarkName(e);
    EXPECT_EQ(e.counts().BookMarkNameCount, 1);
    ASSERT_EQ(messages.notices().size(), 1u);
    EXPECT_EQ(messages.notices()[0], u"space is not valid in bookmarks");
    EXPECT_NE(body().find(R"(w:name="OldName")"), std::string::npos);
    EXPECT_EQ(errorLog(), "");
}

// A bookmark that happens to be named "temp" is matched and renamed like any other name.
TEST_F(PlacesTest, DocumentsOwnTempBookmarkIsWalkedLikeAnyOther) {
    open(withBookmarks());
    Entry& e = row({u"temp", u"Kept"});
    connector.findReplaceBookMarkName(e);
    EXPECT_EQ(e.counts().BookMarkNameCount, 1);
    EXPECT_NE(body().find(R"(w:name="Kept")"), std::string::npos);
}

// The new name "1st" starts with a digit. The match is counted, the old bookmark stays, and the
// failure is logged under the pass's name. The document itself is not marked as failed.
TEST_F(PlacesTest, BookmarkInvalidNameEndsThePass) {
    open(withBookmarks());
    Entry& e = row({u"OldName", u"1st"});
    connector.findReplaceBookMarkName(e);
    EXPECT_EQ(e.counts().BookMarkNameCount, 1);
    EXPECT_NE(body().find("OldName"), std::string::npos);
    EXPECT_NE(errorLog().find("findReplaceBookMarkName"), std::string::npos);
    EXPECT_FALSE(connector.documentFailure());
}

// A legacy FORMDROPDOWN field named "Colour". Its ffData holds the given listEntry elements, and
// result is the index written into w:result.
std::string dropDown(const std::string& entries, int result = 0) {
    return R"(<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Colour"/><w:ddList><w:result w:val=")" +
           std::to_string(result) + R"("/>)" + entries +
           R"(</w:ddList></w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> FORMDROPDOWN </w:instrText></w:r>)"
           R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)";
}

// The first paragraph holds a text-input form field and not a drop-down, so it must add nothing to
// DropdownCount.
TEST_F(PlacesTest, DropDownEntryReplacedWithoutAnAddedBlank) {
    PackageContent s;
    s.body =
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="T"/><w:textInput/></w:ffData></w:fldChar></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)" +
        dropDown(R"(<w:listEntry w:val="Red"/><w:listEntry w:val="Dark Red"/>)") +
        dropDown(R"(<w:listEntry w:val="Red wine"/>)") + "<w:sectPr/>";
    open(s);
    // First-only: "Red" in the first list becomes "Blue", and the count is 1. "Dark Red" in the
    // same list and "Red wine" in the second list are not touched.
    Entry& first = row({u"Red", u"Blue", true});
    connector.FindAndReplaceFormDropList(first);
    EXPECT_EQ(first.counts().DropdownCount, 1);
    std::string b = body();
    EXPECT_NE(b.find(R"(<w:listEntry w:val="Blue"/><w:listEntry w:val="Dark Red"/>)"), std::string::npos) << b;
    EXPECT_NE(b.find(R"(<w:listEntry w:val="Red wine"/>)"), std::string::npos);

    // Two matches remain after the first pass, "Dark Red" and "Red wine", which gives a count of
    // 2. The new "Blue" entry does not match "Red".
    Entry& all = row({u"Red", u"Blue"});
    connector.FindAndReplaceFormDropList(all);
    EXPECT_EQ(all.counts().DropdownCount, 2);
    EXPECT_NE(body().find(R"(<w:listEntry w:val="Dark Blue"/>)"), std::string::npos);
    EXPECT_NE(body().find(R"(<w:listEntry w:val="Blue wine"/>)"), std::string::npos);
}

// The DOCPROPERTY field is locked, and the HYPERLINK field's code also contains "Title". Only the
// DOCPROPERTY code is rewritten, so the count is 1. Its result then shows the core subject.
TEST_F(PlacesTest, FieldCodesReplacedUpdatedAndHyperlinkFieldsLeftAlone) {
    PackageContent s = withProperties("");
    s.body = R"(<w:p><w:r><w:fldChar w:fldCharType="begin" w:fldLock="1"/></w:r>)"
             R"(<w:r><w:instrText xml:space="preserve"> DOCPROPERTY Title </w:instrText></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Old title</w:t></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
             R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
             R"(<w:r><w:instrText xml:space="preserve"> HYPERLINK "Title.htm" </w:instrText></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>link</w:t></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p><w:sectPr/>)";
    // Puts "Supply" into the core subject. 28 is the length of "<dc:subject>   </dc:subject>": 12
    // for the start tag, 3 blanks and 13 for the end tag.
    s.parts[0].second = std::string(kCoreXml).replace(kCoreXml.find("<dc:subject>   </dc:subject>"), 28,
                                                      "<dc:subject>Supply</dc:subject>");
    open(s);
    Entry& e = row({u"Title", u"Subject"});
    // With true, the rewritten field gets a fresh result, as the check for "Supply" below shows.
    connector.FindReplaceCodes(e, true);
    EXPECT_EQ(e.counts().FieldCodesCount, 1);
    std::string b = body();
    EXPECT_NE(b.find(R"(<w:instrText xml:space="preserve"> DOCPROPERTY Subject </w:instrText>)"), std::string::npos)
        << b;
    EXPECT_NE(b.find("<w:t>Supply</w:t>"), std::string::npos) << b;  // updated from the property
    EXPECT_NE(b.find(R"( HYPERLINK "Title.htm" )"), std::string::npos);
    EXPECT_EQ(b.find("fldLock"), std::string::npos);  // fields stay unlocked
}

// The code is split over three instrText runs, one of them italic. "PROPERTY Title" crosses two
// run boundaries, so the match and the replacement must work on the joined code text.
TEST_F(PlacesTest, FieldCodeSpreadOverRunsIsRewrittenAndUpdated) {
    PackageContent s = withProperties("");
    s.body = R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
             R"(<w:r><w:instrText xml:space="preserve"> DOCPROP</w:instrText></w:r>)"
             R"(<w:r><w:rPr><w:i/></w:rPr><w:instrText xml:space="preserve">ERTY Ti</w:instrText></w:r>)"
             R"(<w:r><w:instrText xml:space="preserve">tle \* Upper </w:instrText></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>x</w:t></w:r>)"
             R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p><w:sectPr/>)";
    open(s);
    Entry& e = row({u"PROPERTY Title", u"PROPERTY Author"});
    connector.FindReplaceCodes(e, true);
    EXPECT_EQ(e.counts().FieldCodesCount, 1);
    // Fields over the main story, read back to check the joined code. Item is numbered from 1.
    word::Fields fields(word::parts::main(*doc));
    ASSERT_EQ(fields.Count(), 1);
    // The \* Upper switch survives the rewrite. The updated result is the core creator "Old
    // author" in upper case, which is "OLD AUTHOR".
    EXPECT_EQ(fields.Item(1).codeText(), u" DOCPROPERTY Author \\* Upper ");
    EXPECT_NE(body().find("<w:t>OLD AUTHOR</w:t>"), std::string::npos) << body();
}

// An IF field whose code holds a nested DOCPROPERTY Status field and the quoted text "Status".
TEST_F(PlacesTest, NestedFieldCodesStayIntact) {
    PackageContent s;
    s.body =
        R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> IF </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve"> DOCPROPERTY Status </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Draft</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
        R"(<w:r><w:instrText xml:space="preserve"> = "Status" "a" "b" </w:instrText></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>b</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p><w:sectPr/>)";
    // The outer code holds the nested one, which is a field of its own too.
    setMode(RunMode::SearchOnly);
    open(s);
    Entry& counted = row({u"Status", u"State"});
    connector.FindReplaceCodes(counted, false);
    // Search-only gives 3: the outer code holds "Status" twice (in the nested code and in the
    // quotes), and the nested field's own code holds it once more.
    EXPECT_EQ(counted.counts().FieldCodesCount, 3);

    // Replacing in the outer code already replaced in the nested one.
    setMode(RunMode::Replace);
    open(s);
    Entry& e = row({u"Status", u"State"});
    connector.FindReplaceCodes(e, false);
    // In Replace mode the outer pass replaces both of its occurrences, including the one inside
    // the nested code. When the nested field's turn comes, nothing is left to match, so the count
    // is 2 and not 3.
    EXPECT_EQ(e.counts().FieldCodesCount, 2);
    std::string b = body();
    EXPECT_NE(b.find(R"(<w:instrText xml:space="preserve"> DOCPROPERTY State </w:instrText>)"), std::string::npos) << b;
    EXPECT_NE(b.find(R"( = "State" "a" "b" )"), std::string::npos) << b;
    // Still two begin markers: the nested field was rewritten in place and was neither merged into
    // the outer field nor duplicated.
    size_t begins = 0;
    for (size_t p = b.find("\"begin\""); p != std::string::npos; p = b.find("\"begin\"", p + 1)) ++begins;
    EXPECT_EQ(begins, 2u);
}

}  // namespace
}  // namespace tarnwick::places_test

namespace tarnwick::places_test {
namespace {

// Every pass over a document that has none of these places: counters stay at
// 0, nothing is logged, and the saved file has the same bytes.
TEST_F(PlacesTest, DocumentWithoutAnyPlaceIsSavedByteIdentical) {
    // "zzz" occurs nowhere in the package, so every pass below should find nothing.
    PackageContent s;
    s.body = para("Plain old text") + "<w:sectPr/>";
    auto path = write(s);
    // The file's bytes are taken before opening, so that Save can be compared with what writeDocx
    // produced.
    const std::string before = testing::readFile(path);
    open(path);
    Entry& e = row({u"zzz", u"yyy"});
    connector.FindAndReplaceHeader(e);
    connector.FindAndReplaceFooter(e);
    connector.FindAndReplaceHyperLink(e);
    connector.FindAndReplaceSubdocument1(e, RunMode::SearchOnly);
    connector.FindAndReplaceSubdocuments(e);
    connector.FindAndReplaceShape(e);
    connector.FindAndReplaceInlineShapes(e);
    connector.FindAndReplaceBuiltinProperties(e);
    connector.FindAndReplaceCustomProperties(e);
    connector.findReplaceBookMarkName(e);
    connector.FindAndReplaceFormDropList(e);
    connector.FindReplaceCodes(e, true);
    connector.FindAndReplaceinbody(e);
    // kPlaces lists every counter as a pointer to a member of the counts. jsonName names the
    // counter that fails.
    for (const Place& place : kPlaces) EXPECT_EQ(e.counts().*place.member, 0) << place.jsonName;
    // Save writes back to the same path, and the bytes must match exactly even though every pass
    // has walked the document.
    doc->Save();
    EXPECT_EQ(testing::readFile(path), before);
    EXPECT_EQ(errorLog(), "");
}

}  // namespace
}  // namespace tarnwick::places_test

namespace tarnwick::places_test {
namespace {

// A text file is opened through the same Document type. Only its body holds text, so each other
// pass must return without logging anything.
TEST_F(PlacesTest, PlainTextDocumentHasOnlyItsBody) {
    auto path = tmp / "notes.txt";
    testing::writeFile(path, "old line\r\nanother old line\r\n");
    open(path);
    Entry& e = row({u"old", u"new"});
    connector.FindAndReplaceHeader(e);
    connector.FindAndReplaceFooter(e);
    connector.FindAndReplaceHyperLink(e);
    connector.FindAndReplaceSubdocument1(e, RunMode::SearchOnly);
    connector.FindAndReplaceSubdocuments(e);
    connector.FindAndReplaceShape(e);
    connector.FindAndReplaceInlineShapes(e);
    connector.FindAndReplaceBuiltinProperties(e);
    connector.FindAndReplaceCustomProperties(e);
    connector.findReplaceBookMarkName(e);
    connector.FindAndReplaceFormDropList(e);
    connector.FindReplaceCodes(e, true);
    // The log is checked before the body pass, so an entry here could only come from one of the
    // passes above.
    EXPECT_EQ(errorLog(), "");
    connector.FindAndReplaceinbody(e);
    // "old" occurs once on each line, which gives 2. The CRLF line ends come back as single "\r"
    // paragraph marks in the range text.
    EXPECT_EQ(e.counts().BodyCount, 2);
    EXPECT_EQ(doc->Range().Text(), u"new line\ranother new line\r");
}

}  // namespace
}  // namespace tarnwick::places_test
