// Hyperlinks, bookmarks and drop-down form fields over the XML.
#include <gtest/gtest.h>

#include "XmlFixture.h"
#include "word/EngineError.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/FormFields.h"
#include "word/objects/Hyperlinks.h"

namespace tarnwick::word::objects_test {
namespace {

using namespace tarnwick::word;

// rId7 and rId8 are external hyperlink targets; rId1 is a styles relationship that must not be
// taken for a link.
const std::string kRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="old/page.htm" TargetMode="External"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="https://example.com/old" TargetMode="External"/>)"
    R"(</Relationships>)";

// The six links in document order are an rId7 hyperlink, an anchor-only hyperlink, a HYPERLINK
// field, two hyperlinks that share rId8 and a picture's hlinkClick that shares rId7 with the first
// link.
const std::string kLinks =
    R"(<w:p><w:hyperlink r:id="rId7"><w:r><w:t>one</w:t></w:r></w:hyperlink>)"
    R"(<w:hyperlink w:anchor="_Toc1"><w:r><w:t>inside</w:t></w:r></w:hyperlink>)"
    R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
    R"(<w:r><w:instrText xml:space="preserve"> HYPERLINK "..\\shared\\old\\a.htm" \l "top" </w:instrText></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>two</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
    R"(<w:hyperlink r:id="rId8"><w:r><w:t>three</w:t></w:r></w:hyperlink>)"
    R"(<w:hyperlink r:id="rId8"><w:r><w:t>three again</w:t></w:r></w:hyperlink></w:p>)"
    R"(<w:p><w:r><w:drawing><wp:inline><wp:docPr id="1" name="Picture 1"><a:hlinkClick r:id="rId7"/></wp:docPr></wp:inline></w:drawing></w:r></w:p>)";

// Addresses come from the relationship target, or from the field's first argument with escapes
// removed. A link with only an anchor has an empty address, and index 7 is past the end and
// throws.
TEST(Hyperlinks, AddressesInDocumentOrder) {
    TestPart doc(document(kLinks)), rels(kRels);
    Hyperlinks links(doc.part(), rels.part());
    ASSERT_EQ(links.Count(), 6);
    EXPECT_EQ(links.Address(1), u"old/page.htm");
    EXPECT_EQ(links.Address(2), u"");
    EXPECT_EQ(links.Address(3), uR"(..\shared\old\a.htm)");
    EXPECT_EQ(links.Address(4), u"https://example.com/old");
    EXPECT_EQ(links.Address(6), u"old/page.htm");
    EXPECT_THROW(links.Address(7), EngineError);
}

TEST(Hyperlinks, SettingAnAddressChangesThatLinkOnly) {
    TestPart doc(document(kLinks)), rels(kRels);
    Hyperlinks links(doc.part(), rels.part());
    // rId7 is shared with the picture's link: a relationship of its own is split off.
    links.SetAddress(1, u"new/page 2.htm");
    EXPECT_EQ(links.Address(1), u"new/page%202.htm");
    EXPECT_EQ(links.Address(6), u"old/page.htm");
    EXPECT_NE(
        rels.str().find(
            R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="new/page%202.htm" TargetMode="External"/>)"),
        std::string::npos)
        << rels.str();
    EXPECT_NE(doc.str().find(R"(<w:hyperlink r:id="rId9">)"), std::string::npos);

    // For a field link the code is rewritten: backslashes are doubled inside the quoted argument,
    // and the \l switch is kept.
    links.SetAddress(3, uR"(..\shared\new\a.htm)");
    EXPECT_NE(doc.str().find(R"( HYPERLINK "..\\shared\\new\\a.htm" \l "top" )"), std::string::npos) << doc.str();
    // The field's code is read again from the XML, so Address(3) reflects the rewritten
    // instruction.
    links.refresh();
    EXPECT_EQ(links.Address(3), uR"(..\shared\new\a.htm)");

    // A link to a place in the document gets a relationship when it is given an address.
    links.SetAddress(2, u"https://example.com/x");
    EXPECT_EQ(links.Address(2), u"https://example.com/x");
}

TEST(Hyperlinks, UnsharedRelationshipIsRewrittenInPlace) {
    // Here rId7 has one user, so only its Target in the relationships part changes. The document
    // stays byte for byte the same, which the change counters confirm: 0 for the document, 1 for
    // the relationships.
    TestPart doc(document(R"(<w:p><w:hyperlink r:id="rId7"><w:r><w:t>one</w:t></w:r></w:hyperlink></w:p>)")),
        rels(kRels);
    Hyperlinks links(doc.part(), rels.part());
    std::string before = doc.str();
    links.SetAddress(1, u"new/page.htm");
    EXPECT_EQ(doc.str(), before);
    EXPECT_NE(
        rels.str().find(
            R"(Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="new/page.htm" TargetMode="External")"),
        std::string::npos);
    EXPECT_EQ(doc.changes, 0);
    EXPECT_EQ(rels.changes, 1);
    // Space, quote, angle brackets and bar are percent-encoded, while an existing "%20" is left
    // alone rather than having its "%" encoded again.
    EXPECT_EQ(encodeUriTarget("a b\"<>|%20"), "a%20b%22%3C%3E%7C%20");
}

// The fixture holds Zeta, the hidden _GoBack, OldName spanning two paragraphs, alpha and temp,
// with ids 3 to 7.
const std::string kMarks =
    R"(<w:p><w:bookmarkStart w:id="3" w:name="Zeta"/><w:r><w:t>z</w:t></w:r><w:bookmarkEnd w:id="3"/>)"
    R"(<w:bookmarkStart w:id="4" w:name="_GoBack"/><w:bookmarkEnd w:id="4"/>)"
    R"(<w:bookmarkStart w:id="5" w:name="OldName"/><w:r><w:t>Old text</w:t></w:r></w:p>)"
    R"(<w:p><w:r><w:t>more</w:t></w:r><w:bookmarkEnd w:id="5"/>)"
    R"(<w:bookmarkStart w:id="6" w:name="alpha"/><w:bookmarkEnd w:id="6"/>)"
    R"(<w:bookmarkStart w:id="7" w:name="temp"/><w:bookmarkEnd w:id="7"/></w:p>)";

// Names starting with "_" are left out, and the rest are sorted without regard to case. Exists
// also ignores case, Text joins paragraphs with "\r", and an unknown name gives an empty result
// instead of throwing.
TEST(Bookmarks, AlphabeticalVisibleNames) {
    TestPart doc(document(kMarks));
    Bookmarks marks({doc.part()});
    ASSERT_EQ(marks.Count(), 4);
    EXPECT_EQ(marks.Name(1), u"alpha");
    EXPECT_EQ(marks.Name(2), u"OldName");
    EXPECT_EQ(marks.Name(3), u"temp");
    EXPECT_EQ(marks.Name(4), u"Zeta");
    EXPECT_TRUE(marks.Exists(u"OLDNAME"));
    EXPECT_EQ(*marks.Text(u"OldName"), u"Old text\rmore");
    EXPECT_FALSE(marks.Text(u"none"));
}

TEST(Bookmarks, RenameKeepsThePlace) {
    TestPart doc(document(kMarks));
    Bookmarks marks({doc.part()});
    // The renamed bookmark is written with id 8, one above the highest id 7 in kMarks, at the same
    // start and end positions. No trace of the old name is left.
    marks.Rename(u"OldName", u"NewName");
    std::string xml = doc.str();
    EXPECT_EQ(xml.find("OldName"), std::string::npos);
    EXPECT_NE(xml.find(R"(<w:bookmarkStart w:id="8" w:name="NewName"/><w:r><w:t>Old text</w:t>)"), std::string::npos)
        << xml;
    EXPECT_NE(xml.find(R"(<w:t>more</w:t></w:r><w:bookmarkEnd w:id="8"/>)"), std::string::npos) << xml;
    EXPECT_EQ(*marks.Text(u"NewName"), u"Old text\rmore");
    // A change of letter case alone renames in place.
    marks.Rename(u"NewName", u"newname");
    EXPECT_NE(doc.str().find(R"(<w:bookmarkStart w:id="8" w:name="newname"/>)"), std::string::npos);
    EXPECT_EQ(marks.Count(), 4);
}

TEST(Bookmarks, InvalidNamesAndMissingBookmarksFail) {
    TestPart doc(document(kMarks));
    Bookmarks marks({doc.part()});
    std::string before = doc.str();
    for (std::u16string bad :
         {u"", u"1abc", u"a-b", u"with space", u"_hidden", u"A23456789012345678901234567890123456789012"})
        EXPECT_THROW(marks.Rename(u"OldName", bad), EngineError);
    EXPECT_THROW(marks.Rename(u"Missing", u"Fine"), EngineError);
    EXPECT_THROW(marks.Delete(u"Missing"), EngineError);
    // Every failed call leaves the XML byte for byte as it was.
    EXPECT_EQ(doc.str(), before);
    EXPECT_TRUE(Bookmarks::isValidName(u"A2345678901234567890123456789012345678_0"));
    // Letters outside ASCII are allowed in a name.
    EXPECT_TRUE(Bookmarks::isValidName(u"Überschrift_1"));
}

TEST(Bookmarks, TextBoxCopiesFollowAndFormFieldNamesFollow) {
    // The text box appears in both the Choice and the Fallback, each with bookmark id 2. Colour
    // marks a form field whose ffData carries the same name.
    TestPart doc(document(
        R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent>)"
        R"(<w:p><w:bookmarkStart w:id="2" w:name="InBox"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p>)"
        R"(</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>)"
        R"(<w:p><w:bookmarkStart w:id="2" w:name="InBox"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id="2"/></w:p>)"
        R"(</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r></w:p>)"
        R"(<w:p><w:bookmarkStart w:id="3" w:name="Colour"/><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Colour"/></w:ffData></w:fldChar></w:r>)"
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r><w:bookmarkEnd w:id="3"/></w:p>)"));
    Bookmarks marks({doc.part()});
    // The two copies of InBox count as one bookmark, yet renaming it rewrites both copies, and
    // renaming Colour also rewrites the form field's name.
    EXPECT_EQ(marks.Count(), 2);
    marks.Rename(u"InBox", u"OutBox");
    marks.Rename(u"Colour", u"Shade");
    std::string xml = doc.str();
    size_t first = xml.find(R"(w:name="OutBox")");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(xml.find(R"(w:name="OutBox")", first + 1), std::string::npos);
    EXPECT_EQ(xml.find("InBox"), std::string::npos);
    EXPECT_NE(xml.find(R"(<w:ffData><w:name w:val="Shade"/>)"), std::string::npos) << xml;
}

const std::string kForm =
    R"(<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Text1"/><w:textInput/></w:ffData></w:fldChar></w:r>)"
    R"(<w:r><w:instrText> FORMTEXT </w:instrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r>)"
    R"(<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Colour"/><w:ddList><w:result w:val="1"/>)"
    R"(<w:listEntry w:val="Red"/><w:listEntry w:val="Blue"/></w:ddList></w:ffData></w:fldChar></w:r>)"
    R"(<w:r><w:instrText> FORMDROPDOWN </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r>)"
    R"(<w:r><w:t>Blue</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)"
    R"(<w:p><w:sdt><w:sdtPr><w:dropDownList><w:listItem w:displayText="Red" w:value="red"/></w:dropDownList></w:sdtPr>)"
    R"(<w:sdtContent><w:r><w:t>Red</w:t></w:r></w:sdtContent></w:sdt></w:p>)";

TEST(FormFields, DropDownEntries) {
    TestPart doc(document(kForm));
    FormFields forms(doc.part());
    ASSERT_EQ(forms.Count(), 2);  // content controls are not form fields
    // The first form field is a text input, so its DropDown view is not valid.
    EXPECT_FALSE(forms.DropDown(1).Valid());
    ASSERT_TRUE(forms.DropDown(2).Valid());
    auto& entries = forms.DropDown(2).ListEntries();
    ASSERT_EQ(entries.Count(), 2);
    EXPECT_EQ(entries.Name(1), u"Red");
    // Renaming an entry that is not selected changes only its listEntry; the shown result "Blue"
    // stays.
    entries.SetName(1, u"Green");
    EXPECT_NE(doc.str().find(R"(<w:listEntry w:val="Green"/><w:listEntry w:val="Blue"/>)"), std::string::npos);
    EXPECT_NE(doc.str().find("<w:t>Blue</w:t>"), std::string::npos);  // not the shown entry
    // Entry 2 is the one selected by w:result 1, so renaming it rewrites the field's shown text as
    // well.
    entries.SetName(2, u"Navy");
    EXPECT_NE(doc.str().find("<w:t>Navy</w:t>"), std::string::npos);  // the shown entry's result follows
    // Empty names and indexes past the last entry throw, and the content control's "Red" is never
    // touched.
    EXPECT_THROW(entries.SetName(1, u""), EngineError);
    EXPECT_THROW(entries.SetName(3, u"x"), EngineError);
    EXPECT_NE(doc.str().find(R"(w:displayText="Red")"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::word::objects_test
