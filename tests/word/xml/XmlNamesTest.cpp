// The WordprocessingML vocabulary: names read the same whatever the prefixes.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "word/xml/XmlNames.h"

namespace tarnwick::word::xml {
namespace {

// Parses a literal into a document; malformed XML records a test failure instead of aborting, so
// the caller still gets a document, possibly empty.
pugi::xml_document parsed(const char* xml) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    return doc;
}

// The second case binds the strict namespace to x, and the third uses a default namespace, so no
// prefix is expected; the fourth still expects "w:" even though w is bound to an unrelated
// namespace.
TEST(XmlNames, WordPrefixIsTheOneTheDocumentBinds) {
    struct Case {
        const char* xml;
        const char* prefix;
    } cases[] = {
        {"<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'/>", "w:"},
        {"<x:document xmlns:x='http://purl.oclc.org/ooxml/wordprocessingml/main'/>", "x:"},
        {"<document xmlns='http://schemas.openxmlformats.org/wordprocessingml/2006/main'/>", ""},
        {"<w:document xmlns:w='urn:other'/>", "w:"},
    };
    for (const auto& c : cases) {
        auto doc = parsed(c.xml);
        EXPECT_EQ(wordPrefix(doc.document_element()), c.prefix) << c.xml;
    }
}

TEST(XmlNames, OnOffValues) {
    for (const char* off : {"0", "false", "off"}) EXPECT_FALSE(onOffValue(off)) << off;
    // An empty value counts as on, the same result x:vanish gives below with no val attribute at
    // all.
    for (const char* on : {"1", "true", "on", ""}) EXPECT_TRUE(onOffValue(on)) << on;
    auto doc = parsed(
        "<x:r xmlns:x='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
        "<x:vanish/><x:b x:val='off'/><x:i val='off'/></x:r>");
    auto r = doc.document_element();
    EXPECT_TRUE(onOff(r.child("x:vanish")));
    EXPECT_FALSE(onOff(r.child("x:b")));
    EXPECT_TRUE(onOff(r.child("x:i")));  // an attribute in no namespace is not w:val
}

// Two namespaces are accepted here, the main WordprocessingML one under the unusual prefix q and
// the wordml one; the same local name under urn:other is rejected.
TEST(XmlNames, TextBoxesAreKnownByNamespaceNotPrefix) {
    auto doc = parsed(
        "<root xmlns:q='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "xmlns:wne='http://schemas.microsoft.com/office/word/2006/wordml' xmlns:o='urn:other'>"
        "<q:txbxContent/><wne:txbxContent/><o:txbxContent/></root>");
    // Children come in document order: q, then wne, then o.
    auto c = doc.document_element().first_child();
    EXPECT_TRUE(isTextBox(c));
    EXPECT_TRUE(isTextBox(c.next_sibling()));
    EXPECT_FALSE(isTextBox(c.next_sibling().next_sibling()));
}

// The attribute is kept for a leading or trailing blank or for two blanks in a row, and removed
// for plain or empty text.
TEST(XmlNames, PreserveSpaceExactlyWhereBlanksNeedIt) {
    struct Case {
        const char* text;
        bool preserve;
    } cases[] = {{"plain", false}, {" lead", true}, {"trail ", true}, {"two  blanks", true}, {"", false}};
    for (const auto& c : cases) {
        pugi::xml_document doc;
        auto t = doc.append_child("w:t");
        t.append_attribute("xml:space") = "preserve";  // a stale attribute goes when it is not needed
        setPreservedText(t, c.text);
        // The text itself must come back unchanged in every case.
        EXPECT_STREQ(t.text().get(), c.text);
        EXPECT_EQ(static_cast<bool>(t.attribute("xml:space")), c.preserve) << c.text;
    }
}

}  // namespace
}  // namespace tarnwick::word::xml
