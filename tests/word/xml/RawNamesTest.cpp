// The look at a part's bytes that spares a walk: it may say "perhaps" too
// often, never "no" for a tree that holds one of the names.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

#include "word/xml/RawNames.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word::xml {
namespace {

constexpr const char* kNs =
    " xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'"
    " xmlns:wp='http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing'"
    " xmlns:v='urn:schemas-microsoft-com:vml'";

bool treeHolds(const std::string& bytes, std::initializer_list<std::string_view> names) {
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_full)) return false;
    bool found = false;
    walk(doc, [&](pugi::xml_node n) {
        for (std::string_view name : names) found = found || (n.type() == pugi::node_element && localName(n) == name);
        return !found;
    });
    return found;
}

TEST(RawNames, FindsEveryElementOfTheNamesAndPassesOverTheRest) {
    const std::string body = std::string("<w:document") + kNs + "><w:body>";
    struct Case {
        std::string xml;
        bool mayHold;
    } cases[] = {
        {body + "<w:p><w:r><w:t>a drawing, a pict and an object</w:t></w:r></w:p></w:body></w:document>", false},
        {body + "<w:p w:rsidR='drawing'/><!-- pict --></w:body></w:document>", false},
        {body + "<w:p><w:r><w:pictures/><w:objects/><w:drawingGrid/></w:r></w:p></w:body></w:document>", false},
        {body + "<w:p><w:r><w:drawing><wp:inline/></w:drawing></w:r></w:p></w:body></w:document>", true},
        {body + "<w:p><w:r><w:pict/></w:r></w:p></w:body></w:document>", true},
        {body + "<w:p><w:r><w:object\n w:dxaOrig='1'/></w:r></w:p></w:body></w:document>", true},
        {body + "<w:p><w:r><drawing xmlns='urn:x'/></w:r></w:p></w:body></w:document>", true},
        {body + "<w:p><w:r><a:b:pict xmlns:a='urn:x'/></w:r></w:p></w:body></w:document>", true},
        {"<w:document><w:body><w:drawing", true},  // cut off: still a "perhaps"
        // In a comment or a value, a '<' before a name is a false hit, which only costs the walk.
        {body + "<!-- <w:drawing> --></w:body></w:document>", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bytesMayHoldName(c.xml, {"drawing", "pict", "object"}), c.mayHold) << c.xml;
        if (treeHolds(c.xml, {"drawing", "pict", "object"})) {
            EXPECT_TRUE(bytesMayHoldName(c.xml, {"drawing", "pict", "object"})) << c.xml;
        }
    }
}

TEST(RawNames, MarkupInAWideEncodingIsNotLookedInto) {
    const std::string utf8 = std::string("<w:document") + kNs + "><w:body><w:p/></w:body></w:document>";
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    EXPECT_FALSE(bytesMayHoldName(utf8, {"drawing"}));
    EXPECT_TRUE(bytesMayHoldName(utf16, {"drawing"}));
    EXPECT_TRUE(bytesMayHoldName(utf16.substr(2), {"drawing"}));
}

}  // namespace
}  // namespace tarnwick::word::xml
