// Built-in and custom document properties over core.xml, app.xml and custom.xml.
#include <gtest/gtest.h>

#include "XmlFixture.h"
#include "word/EngineError.h"
#include "word/objects/BuiltInDocumentProperties.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/PropertyText.h"

namespace tarnwick::word::objects_test {
namespace {

using word::BuiltInDocumentProperties;
using word::CustomDocumentProperties;
using word::EngineError;

// Keywords carry blanks on both sides, and created carries an xsi:type that writes must keep.
const std::string kCore =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
    R"(<dc:title>Supply contract</dc:title><dc:creator>J. Doe</dc:creator>)"
    R"(<cp:keywords>  old  </cp:keywords>)"
    R"(<dcterms:created xsi:type="dcterms:W3CDTF">2023-11-20T10:00:00Z</dcterms:created>)"
    R"(<cp:revision>7</cp:revision></cp:coreProperties>)";

const std::string kApp =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Template>Normal.dotm</Template><Pages>3</Pages><Company>ACME</Company></Properties>)";

TEST(BuiltInDocumentProperties, WordOrderAndValues) {
    TestPart core(kCore), app(kApp);
    BuiltInDocumentProperties props(core.part(), app.part(), 1234);
    ASSERT_EQ(props.Count(), 34);
    EXPECT_EQ(props.Name(1), u"Title");
    EXPECT_EQ(props.Name(7), u"Last author");
    EXPECT_EQ(props.Name(30), u"Number of characters (with spaces)");
    EXPECT_EQ(props.Name(34), u"Document version");
    EXPECT_EQ(props.Value(1), u"Supply contract");
    EXPECT_EQ(props.Value(3), u"J. Doe");
    // Index 2 has no element in core.xml, so it reads as empty text rather than failing.
    EXPECT_EQ(props.Value(2), u"");  // absent text reads as empty
    EXPECT_EQ(props.Value(6), u"Normal.dotm");
    EXPECT_EQ(props.Value(14), u"3");
    EXPECT_EQ(props.Value(21), u"ACME");
    EXPECT_EQ(props.Value(22), u"1234");
    // The created time is shown as "yyyy-MM-dd HH:mm:ss" with the trailing Z dropped.
    EXPECT_EQ(props.Value(11), u"2023-11-20 10:00:00");  // TZ=UTC in the tests
    // IndexOf matches display names without regard to case.
    EXPECT_EQ(props.IndexOf(u"last AUTHOR"), 7);
}

TEST(BuiltInDocumentProperties, UnreadableValuesFail) {
    TestPart core(kCore), app(kApp);
    BuiltInDocumentProperties props(core.part(), app.part());
    // Indexes 0 and 35 lie outside 1 to 34 and throw, like the unreadable ones.
    for (int index : {10 /* never printed */, 19, 25, 27, 28, 22 /* size unknown */})
        EXPECT_THROW(props.Value(index), EngineError) << index;
    EXPECT_THROW(props.Value(35), EngineError);
    EXPECT_THROW(props.Value(0), EngineError);
}

TEST(BuiltInDocumentProperties, WritingKeepsTypes) {
    TestPart core(kCore), app(kApp);
    BuiltInDocumentProperties props(core.part(), app.part());
    // Writes go to the part that holds each property: title and created to core.xml, pages to
    // app.xml.
    props.SetValue(1, u"Framework contract");
    EXPECT_NE(core.str().find("<dc:title>Framework contract</dc:title>"), std::string::npos);
    // A date given as "yyyy-MM-dd HH:mm:ss" is stored as W3CDTF with "T" and "Z", and the existing
    // xsi:type attribute is kept. Text that does not parse throws.
    props.SetValue(11, u"2024-01-02 03:04:05");
    EXPECT_NE(core.str().find(R"(<dcterms:created xsi:type="dcterms:W3CDTF">2024-01-02T03:04:05Z</dcterms:created>)"),
              std::string::npos);
    EXPECT_THROW(props.SetValue(11, u"yesterday"), EngineError);
    // Pages only takes digits. Indexes 19 and 22 cannot be written at all.
    EXPECT_THROW(props.SetValue(14, u"three"), EngineError);
    props.SetValue(14, u"4");
    EXPECT_NE(app.str().find("<Pages>4</Pages>"), std::string::npos);
    EXPECT_THROW(props.SetValue(19, u"x"), EngineError);
    EXPECT_THROW(props.SetValue(22, u"1"), EngineError);
    // Writing the value it has already changes nothing.
    int before = core.changes;
    // Writing the value already stored does not count as a change.
    props.SetValue(3, u"J. Doe");
    EXPECT_EQ(core.changes, before);
}

TEST(BuiltInDocumentProperties, MissingPartsReadEmptyAndRefuseWrites) {
    // With both parts empty, text properties read as "", a date read throws, and every write
    // throws.
    BuiltInDocumentProperties props(word::PartXml{}, word::PartXml{});
    EXPECT_EQ(props.Value(1), u"");
    EXPECT_THROW(props.Value(11), EngineError);
    EXPECT_THROW(props.SetValue(1, u"x"), EngineError);
}

// The six properties have the types lpwstr, i4, r8, bool, filetime and a vector.
const std::string kCustom =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Client"><vt:lpwstr>  Alpha  </vt:lpwstr></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="3" name="Pages planned"><vt:i4>12</vt:i4></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="4" name="Rate"><vt:r8>1.5</vt:r8></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="5" name="Approved"><vt:bool>true</vt:bool></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="6" name="Due"><vt:filetime>2024-06-30T00:00:00Z</vt:filetime></property>)"
    R"(<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="7" name="List"><vt:vector size="1" baseType="lpwstr"><vt:lpwstr>x</vt:lpwstr></vt:vector></property>)"
    R"(</Properties>)";

TEST(CustomDocumentProperties, ValuesReadAsText) {
    TestPart custom(kCustom);
    CustomDocumentProperties props(custom.part());
    ASSERT_EQ(props.Count(), 6);
    EXPECT_EQ(props.Name(2), u"Pages planned");
    // Text values keep their blanks untrimmed, bool prints as "True", filetime uses the same
    // layout as built-in dates, and a vector reads as "".
    EXPECT_EQ(props.Value(1), u"  Alpha  ");
    EXPECT_EQ(props.Value(2), u"12");
    EXPECT_EQ(props.Value(3), u"1.5");
    EXPECT_EQ(props.Value(4), u"True");
    EXPECT_EQ(props.Value(5), u"2024-06-30 00:00:00");
    EXPECT_EQ(props.Value(6), u"");  // vectors are not values Word shows
    EXPECT_EQ(props.IndexOf(u"rate"), 3);
    // A name that is missing gives 0 from IndexOf rather than an exception.
    EXPECT_EQ(props.IndexOf(u"none"), 0);
}

struct CustomWrite {
    int index;
    std::u16string text;
    const char* stored;  // nullptr: the write fails
};

class CustomWriteTest : public ::testing::TestWithParam<CustomWrite> {};

// A failed write throws and leaves the XML byte for byte the same. A successful one counts exactly
// one change.
TEST_P(CustomWriteTest, KeepsTheValueType) {
    TestPart custom(kCustom);
    CustomDocumentProperties props(custom.part());
    const auto& c = GetParam();
    if (!c.stored) {
        std::string before = custom.str();
        EXPECT_THROW(props.SetValue(c.index, c.text), EngineError);
        EXPECT_EQ(custom.str(), before);
        return;
    }
    props.SetValue(c.index, c.text);
    EXPECT_NE(custom.str().find(c.stored), std::string::npos) << custom.str();
    EXPECT_EQ(custom.changes, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CustomWriteTest,
    ::testing::Values(CustomWrite{1, u"  Beta", "<vt:lpwstr>  Beta</vt:lpwstr>"},
                      CustomWrite{2, u"13", "<vt:i4>13</vt:i4>"}, CustomWrite{2, u"thirteen", nullptr},
                      CustomWrite{2, u"99999999999", nullptr}, CustomWrite{3, u"2.25", "<vt:r8>2.25</vt:r8>"},
                      CustomWrite{3, u"1,5", nullptr}, CustomWrite{4, u"False", "<vt:bool>false</vt:bool>"},
                      CustomWrite{4, u"maybe", nullptr},
                      CustomWrite{5, u"2025-01-31 12:00:00", "<vt:filetime>2025-01-31T12:00:00Z</vt:filetime>"},
                      CustomWrite{5, u"2025-02-31", nullptr}, CustomWrite{6, u"x", nullptr}));

TEST(PropertyText, TrimsBlanksOnly) {
    // trimBoth removes blanks but not tabs, so the trailing tab survives. trimRight leaves the
    // leading blanks alone.
    EXPECT_EQ(word::proptext::trimBoth(u"  a b \t "), u"a b \t");
    EXPECT_EQ(word::proptext::trimRight(u"  Beta  "), u"  Beta");
    // The binary error in 1.1 + 0.1 does not show: formatNumber gives "1.2".
    EXPECT_EQ(word::proptext::formatNumber(1.1 + 0.1), "1.2");
    EXPECT_FALSE(word::proptext::parseW3cdtf("2024-13-01T00:00:00Z"));
    // A month of 13 is rejected, and a +02:00 offset is turned into the same instant in UTC.
    EXPECT_EQ(*word::proptext::parseW3cdtf("2024-05-02T11:30:00+02:00"),
              *word::proptext::parseW3cdtf("2024-05-02T09:30:00Z"));
}

}  // namespace
}  // namespace tarnwick::word::objects_test
