// A package reads each relationship part once and keeps the list: an edit
// of the part that is marked changed, or a relationship part added later,
// must show in the next answer.
#include <gtest/gtest.h>

#include "support/Package.h"
#include "word/package/Package.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::relationshipXml;
using testing::zipOf;

TEST(PackageRelationships, AnEditMarkedChangedAndAnAddedPartAreSeen) {
    auto package = Package::fromBytes(zipOf(docxParts("<w:p/>", relationshipXml({"rId1", "header", "header1.xml"}),
                                                      {{"word/header1.xml", "<w:hdr/>"}}, "")));
    const std::string main = "word/document.xml";
    ASSERT_EQ(package->relationships(main).size(), 1u);
    EXPECT_EQ(package->relationships(main)[0].target, "header1.xml");
    EXPECT_EQ(package->relatedPart(main, "rId1"), package->part("word/header1.xml"));

    Part* rels = package->part(Package::relsPartName(main));
    ASSERT_NE(rels, nullptr);
    rels->xml().document_element().first_child().attribute("Target").set_value("header2.xml");
    rels->markChanged();
    ASSERT_EQ(package->relationships(main).size(), 1u);
    EXPECT_EQ(package->relationships(main)[0].target, "header2.xml");
    EXPECT_EQ(package->relatedPart(main, "rId1"), nullptr);  // no such part

    // The header had no relationships, until its part is added.
    const std::string header = "word/header1.xml";
    EXPECT_TRUE(package->relationships(header).empty());
    package->addPart(Package::relsPartName(header),
                     testing::relationshipsPart(relationshipXml({"rId7", "image", "media/a.png"})), "");
    ASSERT_EQ(package->relationships(header).size(), 1u);
    EXPECT_EQ(package->relationships(header)[0].id, "rId7");
}

}  // namespace
}  // namespace tarnwick::word::test
