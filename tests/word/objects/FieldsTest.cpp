// Field codes, the Fields collection over the XML, and Field.Update.
#include <gtest/gtest.h>

#include "XmlFixture.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/BuiltInDocumentProperties.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/FieldCode.h"
#include "word/objects/FieldUpdate.h"
#include "word/objects/Fields.h"

namespace tarnwick::word::objects_test {
namespace {

using namespace tarnwick::word;

TEST(FieldCode, ParsesArgumentsAndSwitches) {
    // The raw string holds doubled backslashes inside the quotes; the parsed argument has single
    // ones, so escapes are removed while parsing.
    auto p = parseFieldCode(uR"( HYPERLINK "..\\shared\\old\\page.htm" \l "top" \o "Tip" )");
    EXPECT_EQ(p.keyword.text, u"HYPERLINK");
    ASSERT_EQ(p.arguments.size(), 1u);
    EXPECT_EQ(p.arguments[0].text, uR"(..\shared\old\page.htm)");
    EXPECT_TRUE(p.arguments[0].quoted);
    // Switch lookup ignores letter case: "\\L" finds the "\l" switch written in the code.
    ASSERT_NE(p.findSwitch(u"\\L"), nullptr);
    EXPECT_EQ(p.findSwitch(u"\\l")->argument->text, u"top");
    EXPECT_EQ(fieldTypeOf(p.keyword.text), wdFieldHyperlink);

    // Runs of blanks between tokens still give exactly one argument, and the token after "\*"
    // becomes that switch's argument, not a second argument.
    auto d = parseFieldCode(u" DOCPROPERTY  Client \\* MERGEFORMAT ");
    EXPECT_EQ(d.arguments.size(), 1u);
    EXPECT_EQ(d.findSwitch(u"\\*")->argument->text, u"MERGEFORMAT");
    // A switch at the end of the code has a null argument rather than an empty one.
    auto f = parseFieldCode(u"FILENAME \\p");
    EXPECT_TRUE(f.findSwitch(u"\\p"));
    EXPECT_FALSE(f.findSwitch(u"\\p")->argument);
    // "=" is recognised as the keyword even when no blank follows it, so "=2*3" is a formula
    // field.
    EXPECT_EQ(fieldTypeOf(parseFieldCode(u"=2*3").keyword.text), wdFieldFormula);
    // Code made only of blanks gives the empty field type, and fieldTypeOf ignores case, as
    // "docproperty" shows.
    EXPECT_EQ(fieldTypeOf(parseFieldCode(u"   ").keyword.text), wdFieldEmpty);
    EXPECT_EQ(fieldTypeOf(u"docproperty"), wdFieldDocProperty);
    // quoteFieldArgument works the other way from parsing: it wraps the text in quotes, doubles
    // each backslash and puts a backslash before each embedded quote.
    EXPECT_EQ(quoteFieldArgument(uR"(C:\a "b")"), uR"("C:\\a \"b\"")");
}

// begin / instr / separate / result / end, as runs.
std::string complexField(const std::string& code, const std::string& result, const std::string& beginAttrs = "") {
    // The five runs are begin, instrText, separate, a bold result and end. beginAttrs is placed
    // straight before "/>", so it must start with a blank. The bold rPr lets the update tests
    // check that a rewritten result keeps its formatting.
    return R"(<w:r><w:fldChar w:fldCharType="begin")" + beginAttrs + "/></w:r>" +
           R"(<w:r><w:instrText xml:space="preserve">)" + code + "</w:instrText></w:r>" +
           R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r>)" + R"(<w:r><w:rPr><w:b/></w:rPr><w:t>)" + result +
           "</w:t></w:r>" + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// The first paragraph holds an IF field whose code is split over three instrText runs around a
// nested DOCPROPERTY field. The second holds a w:hyperlink element, a locked fldSimple, a PAGE
// field inside w:del and a PAGE field with no end.
TEST(Fields, OrderNestingAndKinds) {
    TestPart doc(document(
        "<w:p>" + std::string(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r>)") +
        R"(<w:r><w:instrText xml:space="preserve"> IF </w:instrText></w:r>)" +
        complexField(" DOCPROPERTY Status ", "Draft") +
        R"(<w:r><w:instrText xml:space="preserve"> = "Final" "Yes" </w:instrText></w:r>)" +
        R"(<w:r><w:instrText xml:space="preserve">"No" </w:instrText></w:r>)" +
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>No</w:t></w:r>)" +
        R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)" +
        R"(<w:p><w:hyperlink r:id="rId7"><w:r><w:t>link</w:t></w:r></w:hyperlink>)" +
        R"(<w:fldSimple w:instr=" FILENAME \p " w:fldLock="1"><w:r><w:t>a.docx</w:t></w:r></w:fldSimple>)" +
        R"(<w:del w:id="1"><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:delInstrText> PAGE </w:delInstrText></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r></w:del>)" +
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r></w:p>)"));
    Fields fields(doc.part());
    ASSERT_EQ(fields.Count(), 4);  // deleted and unterminated fields are not fields
    // Fields are numbered in the order their begin marks appear, so the outer IF comes before the
    // DOCPROPERTY nested inside it.
    EXPECT_EQ(fields.Item(1).Type(), wdFieldIf);
    // codeParts splits the outer field's own code at the nested field; the two instrText runs
    // after it are joined into one part.
    EXPECT_EQ(fields.Item(1).codeParts(), (std::vector<std::u16string>{u" IF ", u" = \"Final\" \"Yes\" \"No\" "}));
    EXPECT_EQ(fields.Item(2).Type(), wdFieldDocProperty);
    EXPECT_EQ(fields.Item(2).parent(), 0);
    // A w:hyperlink element counts as a hyperlink field even though it has no field characters.
    EXPECT_EQ(fields.Item(3).Type(), wdFieldHyperlink);
    // For a fldSimple the code text is the w:instr attribute exactly as stored, blanks included.
    EXPECT_EQ(fields.Item(4).encoding(), Field::Encoding::Simple);
    EXPECT_EQ(fields.Item(4).codeText(), u" FILENAME \\p ");
    EXPECT_TRUE(fields.Item(4).Locked());
    // setLocked returns true only when it changes the XML. Unlocking removes the fldLock attribute
    // rather than writing "0", which the check for "fldLock" below relies on.
    EXPECT_TRUE(fields.Item(4).setLocked(false));
    EXPECT_FALSE(fields.Item(4).Locked());
    EXPECT_FALSE(fields.Item(1).setLocked(false));  // nothing to change
    EXPECT_EQ(doc.str().find("fldLock"), std::string::npos);

    // Rewriting an own-code part keeps the nested field and empties the later pieces.
    EXPECT_TRUE(fields.Item(1).setCodePart(1, u" = \"Done\" \"Yes\" \"No\" "));
    // The collection is rebuilt from the edited XML, so codeParts and codeText below come from a
    // new walk.
    fields.refresh();
    EXPECT_EQ(fields.Item(1).codeParts()[1], u" = \"Done\" \"Yes\" \"No\" ");
    EXPECT_EQ(fields.Item(2).codeText(), u" DOCPROPERTY Status ");
}

// Bundles the parts a field result can read from: core and custom properties, settings with one
// document variable, and a body. ctx holds pointers to this object's own members, so a copy of a
// Context would still point into the original.
struct Context {
    TestPart core{
        R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)"
        R"(<dc:title>Supply contract</dc:title><dc:creator>J. Doe</dc:creator>)"
        R"(<dcterms:created>2023-11-20T10:05:09Z</dcterms:created></cp:coreProperties>)"};
    TestPart custom{R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" )"
                    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)"
                    R"(<property pid="2" name="Client"><vt:lpwstr>ACME Ltd</vt:lpwstr></property>)"
                    R"(<property pid="3" name="Amount"><vt:r8>1234.5</vt:r8></property></Properties>)"};
    TestPart settings{std::string("<w:settings ") + kW +
                      R"(><w:docVars><w:docVar w:name="Project" w:val="Tarn"/></w:docVars></w:settings>)"};
    // body is declared before bookmarks, so it is built first; bookmarks' initializer reads
    // body.part() and depends on that order.
    TestPart body;
    // The app part is left empty; only core.xml backs the built-in properties here.
    BuiltInDocumentProperties builtIn{core.part(), PartXml{}};
    CustomDocumentProperties customProps{custom.part()};
    Bookmarks bookmarks;
    FieldContext ctx;

    explicit Context(const std::string& bodyXml = "<w:p/>")
        : body(document(bodyXml)), bookmarks(std::vector<PartXml>{body.part()}) {
        ctx.builtIn = &builtIn;
        ctx.custom = &customProps;
        ctx.bookmarks = &bookmarks;
        ctx.settings = settings.part();
        // FILENAME prints the last path segment of this name and, with \p, the whole path.
        ctx.fullName = "/data/docs/Contract.docx";
        // A fixed clock keeps the DATE and TIME results the same on every run.
        ctx.now = [] { return std::time_t{1714642200}; };  // 2024-05-02 09:30:00 UTC
    }
};

struct ResultCase {
    const char16_t* code;
    const char16_t* result;  // nullptr: not computable
};

class FieldResultTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(FieldResultTest, Computes) {
    // The bookmark Client_Name covers "ACME", a tab and "Ltd", so REF and the bare bookmark name
    // both give "ACME\tLtd".
    Context c(R"(<w:p><w:bookmarkStart w:id="1" w:name="Client_Name"/><w:r><w:t>ACME</w:t><w:tab/><w:t>Ltd</w:t></w:r>)"
              R"(<w:bookmarkEnd w:id="1"/></w:p>)");
    auto r = computeFieldResult(GetParam().code, c.ctx);
    if (!GetParam().result) {
        EXPECT_FALSE(r);
        return;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, GetParam().result);
}

// DOCPROPERTY names are matched without regard to case ("client"), \# formats Amount 1234.5 as
// 1,234.50, and an unknown name gives Word's error text rather than no result. SUBJECT, absent
// from core.xml, gives empty text. A bare bookmark name acts as REF. DATE without a picture prints
// 5/2/2024 from the fixed clock. SAVEDATE, PAGE and NUMPAGES give no result.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldResultTest,
    ::testing::Values(
        ResultCase{u" DOCPROPERTY Title ", u"Supply contract"},
        ResultCase{u" DOCPROPERTY  Client \\* MERGEFORMAT ", u"ACME Ltd"},
        ResultCase{u" DOCPROPERTY \"client\" \\* Upper ", u"ACME LTD"},
        ResultCase{u" DOCPROPERTY Amount \\# \"#,##0.00\" ", u"1,234.50"},
        ResultCase{u" DOCPROPERTY Nope ", u"Error! Unknown document property name."},
        ResultCase{u" DOCPROPERTY CreateTime \\@ \"dd.MM.yyyy HH:mm\" ", u"20.11.2023 10:05"},
        ResultCase{u" DOCVARIABLE Project ", u"Tarn"},
        ResultCase{u" DOCVARIABLE Missing ", u"Error! No document variable supplied."},
        ResultCase{u" FILENAME ", u"Contract.docx"},
        ResultCase{u" FILENAME \\p \\* Lower ", u"/data/docs/contract.docx"}, ResultCase{u" AUTHOR ", u"J. Doe"},
        ResultCase{u" TITLE \\* Caps ", u"Supply Contract"}, ResultCase{u" SUBJECT ", u""},
        ResultCase{u" REF Client_Name ", u"ACME\tLtd"}, ResultCase{u" Client_Name ", u"ACME\tLtd"},
        ResultCase{u" REF Nowhere \\h ", u"Error! Reference source not found."}, ResultCase{u" DATE ", u"5/2/2024"},
        ResultCase{u" DATE \\@ \"dddd, d MMMM yyyy\" ", u"Thursday, 2 May 2024"}, ResultCase{u" TIME ", u"9:30 AM"},
        ResultCase{u" TIME \\@ \"HH:mm:ss\" ", u"09:30:00"}, ResultCase{u" CREATEDATE ", u"11/20/2023 10:05:09 AM"},
        ResultCase{u" CREATEDATE \\@ \"yyyy-MM-dd 'at' h am/pm\" ", u"2023-11-20 at 10 am"},
        ResultCase{u" SAVEDATE ", nullptr}, ResultCase{u" PAGE ", nullptr}, ResultCase{u" NUMPAGES ", nullptr}));

// Only the text of the result run is replaced; its w:rPr with the bold mark is kept, as the
// searched string shows.
TEST(FieldUpdate, RewritesTheResultWithItsFormatting) {
    Context c("<w:p>" + complexField(" DOCPROPERTY Title ", "old title") + "</w:p>");
    Fields fields(c.body.part());
    ASSERT_EQ(fields.Count(), 1);
    EXPECT_EQ(updateField(fields.Item(1), c.ctx), UpdateOutcome::Computed);
    std::string xml = c.body.str();
    EXPECT_NE(
        xml.find(
            R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Supply contract</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/>)"),
        std::string::npos)
        << xml;
    // Updating again computes the same text: the XML is left alone.
    fields.refresh();
    std::string before = c.body.str();
    // A result equal to the one already shown returns Unchanged and leaves the XML byte for byte
    // as it was.
    EXPECT_EQ(updateField(fields.Item(1), c.ctx), UpdateOutcome::Unchanged);
    EXPECT_EQ(c.body.str(), before);
}

TEST(FieldUpdate, AddsAResultWhereThereWasNone) {
    // This field has no separate mark. The update inserts one, followed by a result run with no
    // rPr, straight before the end mark.
    Context c(R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> AUTHOR </w:instrText></w:r>)"
              R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    Fields fields(c.body.part());
    EXPECT_EQ(updateField(fields.Item(1), c.ctx), UpdateOutcome::Computed);
    EXPECT_NE(
        c.body.str().find(
            R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>J. Doe</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/>)"),
        std::string::npos)
        << c.body.str();
}

TEST(FieldUpdate, SimpleFieldsAndDirtyMarks) {
    // The three fields are a dirty fldSimple, a PAGE field that cannot be computed and a drop-down
    // form field.
    Context c(R"(<w:p><w:fldSimple w:instr=" FILENAME " w:dirty="true"><w:r><w:t>old.docx</w:t></w:r></w:fldSimple>)" +
              complexField(" PAGE ", "3") + complexField(" FORMDROPDOWN ", "x") + "</w:p>");
    Fields fields(c.body.part());
    ASSERT_EQ(fields.Count(), 3);
    // The fldSimple gets its new result, and its w:dirty attribute is dropped, as the searched
    // string shows.
    EXPECT_EQ(updateField(fields.Item(1), c.ctx), UpdateOutcome::Computed);
    EXPECT_NE(
        c.body.str().find(R"(<w:fldSimple w:instr=" FILENAME "><w:r><w:t>Contract.docx</w:t></w:r></w:fldSimple>)"),
        std::string::npos)
        << c.body.str();
    // A field whose result cannot be computed is marked dirty on its begin mark. A second update
    // finds the mark already there and returns Unchanged.
    EXPECT_EQ(updateField(fields.Item(2), c.ctx), UpdateOutcome::MarkedDirty);
    EXPECT_NE(c.body.str().find(R"(<w:fldChar w:fldCharType="begin" w:dirty="true"/>)"), std::string::npos);
    EXPECT_EQ(updateField(fields.Item(2), c.ctx), UpdateOutcome::Unchanged);
    std::string before = c.body.str();
    EXPECT_EQ(updateField(fields.Item(3), c.ctx), UpdateOutcome::Unchanged);  // form fields keep their state
    EXPECT_EQ(c.body.str(), before);
}

TEST(FieldUpdate, LockedFieldsAndUnusualResultsAreNotRewritten) {
    // The first TITLE field is locked. The second has a bookmark start and end among the runs of
    // its result.
    Context c(
        "<w:p>" + complexField(" TITLE ", "x", R"( w:fldLock="1")") + "</w:p>" + "<w:p>" +
        std::string(R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText> TITLE </w:instrText></w:r>)") +
        R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:bookmarkStart w:id="9" w:name="Keep"/><w:r><w:t>x</w:t></w:r>)" +
        R"(<w:bookmarkEnd w:id="9"/><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)");
    Fields fields(c.body.part());
    ASSERT_EQ(fields.Count(), 2);
    EXPECT_EQ(updateField(fields.Item(1), c.ctx), UpdateOutcome::Unchanged);
    // The second field is computable, but the bookmark inside its result keeps the result from
    // being rewritten: it is only marked dirty, and the bookmark survives.
    EXPECT_EQ(updateField(fields.Item(2), c.ctx), UpdateOutcome::MarkedDirty);
    EXPECT_NE(c.body.str().find(R"(w:name="Keep")"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::word::objects_test
