// Replacements in a document that tracks changes: the XML they leave, part by
// part, and the text later searches see.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/Find.h"
#include "word/Range.h"
#include "word/crypto/CryptoTestSupport.h"
#include "word/story/Revisions.h"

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

// A fixed timestamp, so the expected XML can spell out each new revision's attributes exactly
// through rev().
constexpr const char* kDate = "2026-01-02T03:04:05Z";

// Wraps the given children in a w:settings root with the word namespaces. The same helper builds
// the packaged settings part and the standalone documents read by RevisionSettingsRead.
std::string settingsPart(const std::string& children) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings ") +
           testing::kWordNamespaces + ">" + children + "</w:settings>";
}

// A package with a settings part and, when given, a header.
struct Tracked {
    TempFolder dir;
    std::unique_ptr<Document> doc;
    // By default the settings switch on w:trackRevisions, so every edit made through the document
    // is recorded.
    explicit Tracked(const std::string& body, const std::string& settings = "<w:trackRevisions/>",
                     const std::string& header = "") {
        // The settings relationship is always written. The header relationship, part and
        // content-type override are added only when the header markup is non-empty.
        std::string rels = relationshipXml({"rIdS", "settings", "settings.xml"});
        testing::Parts extra{{"word/settings.xml", settingsPart(settings)}};
        std::string types = testing::contentTypeOverride("word/settings.xml");
        if (!header.empty()) {
            rels += relationshipXml({"rIdH", "header", "header1.xml"});
            extra.emplace_back("word/header1.xml",
                               std::string("<w:hdr ") + testing::kWordNamespaces + ">" + header + "</w:hdr>");
            types += testing::contentTypeOverride("word/header1.xml");
        }
        writeFile(dir / "t.docx", zipOf(docxParts(body, rels, extra, types)));
        doc = std::make_unique<Document>(dir / "t.docx", u"", u"");
        // The identity is set after loading, so every revision these edits create carries this
        // author and date, which is what rev() reproduces.
        doc->revisions().setIdentity("Ann", kDate);
    }
    // Replace all in the main story; returns whether anything was found.
    bool replaceAll(const char* find, const char* replacement) {
        word::Range r = doc->Range();
        r.Find().Text(u16(find));
        r.Find().Replacement().Text(u16(replacement));
        // The range covers the whole main story. Execute's result tells whether any match was
        // found, which the tests use to show that a second pass finds nothing.
        return r.Find().Execute(wdReplaceAll);
    }
    std::string part(const std::string& name) {
        // Each call serialises the document anew, so the part reflects every edit so far. A part
        // that is not in the package comes back as an empty string.
        for (auto& [n, bytes] : partsOf(doc->serialise()))
            if (n == name) return bytes;
        return {};
    }
    std::string body() { return bodyOf(part("word/document.xml")); }
};

// The attributes every new revision carries, with its id.
std::string rev(int id) {
    // The id is the only attribute that varies between new revisions. The author and date always
    // come from the identity set in Tracked.
    return "w:id=\"" + std::to_string(id) + "\" w:author=\"Ann\" w:date=\"" + kDate + "\"";
}

struct EditCase {
    const char* name;
    std::string body;
    const char* find;
    const char* replacement;
    std::string expected;  // the body afterwards
    const char* text;      // the main story's text afterwards
};

class TrackedReplacement : public ::testing::TestWithParam<EditCase> {};

// Each case replaces every match in the main story, then compares the serialised body exactly, so
// the order of the w:del and w:ins wrappers and their ids are part of the result. The case also
// compares the story text, which leaves out deleted text and ends each paragraph with a carriage
// return.
TEST_P(TrackedReplacement, RecordsDeletionAndInsertion) {
    const EditCase& c = GetParam();
    Tracked t(c.body);
    ASSERT_TRUE(t.replaceAll(c.find, c.replacement));
    EXPECT_EQ(t.body(), c.expected);
    EXPECT_EQ(text::toUtf8(t.doc->mainStory().text()), c.text);
}

// Revision attributes of a second author with an older date, used to show how edits inside someone
// else's insertion are nested.
const std::string kBo = "w:author=\"Bo\" w:date=\"2020-01-01T00:00:00Z\"";

const EditCase kEditCases[] = {
    {"InsideOneRun", "<w:p><w:r><w:t xml:space=\"preserve\">one two three</w:t></w:r></w:p>", "two", "2",
     "<w:p><w:r><w:t xml:space=\"preserve\">one </w:t></w:r><w:del " + rev(1) +
         "><w:r><w:delText>two</w:delText></w:r></w:del><w:ins " + rev(2) +
         "><w:r><w:t>2</w:t></w:r></w:ins><w:r><w:t xml:space=\"preserve\"> three</w:t></w:r></w:p>",
     "one 2 three\r"},
    {"AcrossRunsWithDifferentFormatting",
     "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>ab</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>cd</w:t></w:r></w:p>", "bc", "X",
     "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>a</w:t></w:r><w:del " + rev(2) +
         "><w:r><w:rPr><w:i/></w:rPr><w:delText>b</w:delText></w:r></w:del><w:del " + rev(1) +
         "><w:r><w:rPr><w:b/></w:rPr><w:delText>c</w:delText></w:r></w:del><w:ins " + rev(3) +
         "><w:r><w:rPr><w:i/></w:rPr><w:t>X</w:t></w:r></w:ins><w:r><w:rPr><w:b/></w:rPr><w:t>d</w:t></w:r></w:p>",
     "aXd\r"},
    {"AcrossSomeoneElsesInsertion",
     "<w:p><w:r><w:t>ab</w:t></w:r><w:ins w:id=\"7\" " + kBo + "><w:r><w:t>cd</w:t></w:r></w:ins></w:p>", "bc", "X",
     "<w:p><w:r><w:t>a</w:t></w:r><w:del " + rev(9) + "><w:r><w:delText>b</w:delText></w:r></w:del><w:ins " + rev(10) +
         "><w:r><w:t>X</w:t></w:r></w:ins><w:ins w:id=\"7\" " + kBo + "><w:del " + rev(8) +
         "><w:r><w:delText>c</w:delText></w:r></w:del><w:r><w:t>d</w:t></w:r></w:ins></w:p>",
     "aXd\r"},
    {"AcrossTheAuthorsOwnInsertion",
     "<w:p><w:r><w:t>ab</w:t></w:r><w:ins w:id=\"7\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t>cd</"
     "w:t></w:r></w:ins></w:p>",
     "bc", "X",
     "<w:p><w:r><w:t>a</w:t></w:r><w:del " + rev(8) + "><w:r><w:delText>b</w:delText></w:r></w:del><w:ins " + rev(9) +
         "><w:r><w:t>X</w:t></w:r></w:ins><w:ins w:id=\"7\" w:author=\"Ann\" "
         "w:date=\"2020-01-01T00:00:00Z\"><w:r><w:t>d</w:t></w:r></w:ins></w:p>",
     "aXd\r"},
    {"ParagraphMarkInTheFindText", "<w:p><w:r><w:t>ab</w:t></w:r></w:p><w:p><w:r><w:t>cd</w:t></w:r></w:p>", "b^pc",
     "X",
     "<w:p><w:pPr><w:rPr><w:del " + rev(2) + "/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r><w:del " + rev(3) +
         "><w:r><w:delText>b</w:delText></w:r></w:del><w:ins " + rev(4) +
         "><w:r><w:t>X</w:t></w:r></w:ins></w:p><w:p><w:del " + rev(1) +
         "><w:r><w:delText>c</w:delText></w:r></w:del><w:r><w:t>d</w:t></w:r></w:p>",
     "aXd\r"},
    {"ParagraphMarkInTheReplacement", "<w:p><w:r><w:t>abc</w:t></w:r></w:p>", "b", "x^py",
     "<w:p><w:pPr><w:rPr><w:ins " + rev(3) + "/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r><w:del " + rev(1) +
         "><w:r><w:delText>b</w:delText></w:r></w:del><w:ins " + rev(2) +
         "><w:r><w:t>x</w:t></w:r></w:ins></w:p><w:p><w:ins " + rev(4) +
         "><w:r><w:t>y</w:t></w:r></w:ins><w:r><w:t>c</w:t></w:r></w:p>",
     "ax\ryc\r"},
    {"TabAndEmptyReplacement", "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t></w:r></w:p>", "^t", "",
     "<w:p><w:r><w:t>a</w:t></w:r><w:del " + rev(1) + "><w:r><w:tab/></w:r></w:del><w:r><w:t>b</w:t></w:r></w:p>",
     "ab\r"},
};

// The name field becomes each instance's test name, so a failure names the case, such as
// InsideOneRun.
INSTANTIATE_TEST_SUITE_P(Cases, TrackedReplacement, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The first pass wraps "old" in w:del (id 1) and "new" in w:ins (id 2). The second pass misses
// because deleted text is no longer in the story. The third pass removes the same author's
// insertion outright instead of deleting it, so id 2 disappears and the new insertion takes id 3.
TEST(TrackedChanges, LaterRowsSeeTheTextAsItNowReads) {
    Tracked t("<w:p><w:r><w:t>old text</w:t></w:r></w:p>");
    ASSERT_TRUE(t.replaceAll("old", "new"));
    EXPECT_FALSE(t.replaceAll("old", "X"));   // deleted text is gone from the story
    ASSERT_TRUE(t.replaceAll("new", "NEW"));  // inserted text is found
    EXPECT_EQ(text::toUtf8(t.doc->mainStory().text()), "NEW text\r");
    // The author's own insertion withdrawn leaves no trace; the first deletion stays.
    EXPECT_EQ(t.body(),
              "<w:p><w:del " + rev(1) + "><w:r><w:delText>old</w:delText></w:r></w:del><w:ins " + rev(3) +
                  "><w:r><w:t>NEW</w:t></w:r></w:ins><w:r><w:t xml:space=\"preserve\"> text</w:t></w:r></w:p>");
}

// The existing ids are a bookmark's 40 and the header insertion's 55. The header edit gets 56 for
// its deletion and 57 for its insertion, one above the highest id in any part. The main-story
// replacement continues from there, so its insertion is 59.
TEST(TrackedChanges, IdsStayUniqueAcrossPartsAndHeadersAreTracked) {
    Tracked t(
        "<w:p><w:bookmarkStart w:id=\"40\" w:name=\"b\"/><w:r><w:t>apple</w:t></w:r><w:bookmarkEnd w:id=\"40\"/></w:p>",
        "<w:trackRevisions/>", "<w:p><w:ins w:id=\"55\" " + kBo + "><w:r><w:t>apple</w:t></w:r></w:ins></w:p>");
    // The replaced characters come from another author's insertion, so they are marked deleted
    // rather than removed.
    Story& header = *t.doc->stories(StoryKind::Header).front();
    header.replace(0, 5, u"pear");
    const std::string headerXml = t.part("word/header1.xml");
    EXPECT_NE(headerXml.find("<w:del " + rev(56) + "><w:r><w:delText>apple</w:delText>"), std::string::npos)
        << headerXml;
    EXPECT_NE(headerXml.find("<w:ins " + rev(57) + "><w:r><w:t>pear</w:t>"), std::string::npos) << headerXml;
    ASSERT_TRUE(t.replaceAll("apple", "pear"));
    EXPECT_NE(t.body().find("<w:ins " + rev(59)), std::string::npos) << t.body();
}

TEST(TrackedChanges, FieldCodesAndTheScratchStoryAreChangedDirectly) {
    Tracked t(
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>REF apple</w:instrText></w:r><w:r>"
        "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>"
        "</w:r></w:p>");
    // The chain goes from the story root to the paragraph, its first run, and that run's fldChar
    // of type begin, which identifies the field.
    pugi::xml_node begin = t.doc->mainStory().root().first_child().first_child().first_child();
    Story& code = t.doc->fieldCodeStory(begin);
    // This replaces "apple" in the instruction text, which the body then shows as "REF pear". No
    // w:del appears anywhere even though tracking is on.
    code.replace(4, 9, u"pear");
    EXPECT_NE(t.body().find("<w:instrText>REF pear</w:instrText>"), std::string::npos) << t.body();
    EXPECT_EQ(t.body().find("w:del"), std::string::npos);
    Story& scratch = t.doc->scratchStory();
    // The scratch story also takes edits without revision marks, so its text reads plainly "b".
    scratch.setPlainText(u"a");
    scratch.replace(0, 1, u"b");
    EXPECT_EQ(text::toUtf8(scratch.text()), "b");
}

struct SettingsCase {
    const char* name;
    const char* settings;
    bool tracking;
    EditRestriction restriction;
};

class RevisionSettingsRead : public ::testing::TestWithParam<SettingsCase> {};

// The settings are parsed on their own, with no package, and only the two fields that
// readRevisionSettings returns are checked.
TEST_P(RevisionSettingsRead, FromTheSettingsPart) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(settingsPart(GetParam().settings).c_str()));
    RevisionSettings s = readRevisionSettings(doc.document_element());
    EXPECT_EQ(s.trackRevisions, GetParam().tracking);
    EXPECT_EQ(s.restriction, GetParam().restriction);
}

// Enforcement counts when it is "1", "on" or "true". A value of "0" or no attribute leaves no
// restriction. Protection never sets trackRevisions, even when it demands tracked changes.
const SettingsCase kSettingsCases[] = {
    {"None", "", false, EditRestriction::None},
    {"Track", "<w:trackRevisions/>", true, EditRestriction::None},
    {"TrackOff", "<w:trackRevisions w:val=\"false\"/>", false, EditRestriction::None},
    {"ReadOnly", "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>", false, EditRestriction::ReadOnly},
    {"CommentsOn", "<w:documentProtection w:edit=\"comments\" w:enforcement=\"on\"/>", false,
     EditRestriction::Comments},
    {"NotEnforced", "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"0\"/>", false, EditRestriction::None},
    {"NoEnforcement", "<w:documentProtection w:edit=\"readOnly\"/>", false, EditRestriction::None},
    {"TrackedChanges", "<w:documentProtection w:edit=\"trackedChanges\" w:enforcement=\"true\"/>", false,
     EditRestriction::TrackedChanges},
};

INSTANTIATE_TEST_SUITE_P(Cases, RevisionSettingsRead, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Enforced trackedChanges protection records the deletion although the settings carry no
// w:trackRevisions.
TEST(TrackedChanges, EnforcedTrackedChangesRecordWithoutTrackRevisions) {
    Tracked t("<w:p><w:r><w:t>ab</w:t></w:r></w:p>",
              "<w:documentProtection w:edit=\"trackedChanges\" w:enforcement=\"1\"/>");
    ASSERT_TRUE(t.replaceAll("a", "c"));
    EXPECT_NE(t.body().find("<w:delText>a</w:delText>"), std::string::npos) << t.body();
}

// The text holds four "apple"s. Only the one inside the w:edGrp="everyone" permission range is
// replaced, because the first and third lie outside any range and the fourth's range names a
// single editor.
TEST(TrackedChanges, ExceptionsLimitWhatIsFoundForReplacing) {
    Tracked t(
        "<w:p><w:r><w:t>apple </w:t></w:r><w:permStart w:id=\"3\" w:edGrp=\"everyone\"/><w:r><w:t>apple</w:t></w:r>"
        "<w:permEnd w:id=\"3\"/><w:r><w:t> apple</w:t></w:r><w:permStart w:id=\"4\" w:ed=\"bo@example.com\"/><w:r>"
        "<w:t> apple</w:t></w:r><w:permEnd w:id=\"4\"/></w:p>",
        "<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>");
    t.doc->revisions().limitToExceptions(true);
    ASSERT_TRUE(t.replaceAll("apple", "pear"));
    EXPECT_EQ(text::toUtf8(t.doc->mainStory().text()), "apple pear apple apple\r");
    // The only match inside an exception is now deleted text, so nothing is left to find.
    EXPECT_FALSE(t.replaceAll("apple", "pear"));
}

// Other readers see the revisions: python-docx opens the saved package, and
// LibreOffice lists them in its own model.
struct SavedWithRevisions {
    Tracked t{"<w:p><w:r><w:t>one two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>"};
    std::filesystem::path saved = t.dir / "saved.docx";
    SavedWithRevisions() {
        // The match runs across the first paragraph mark, and the replacement adds two marks. This
        // leaves four w:p elements: the one with the deleted mark plus the two inserted ones. The
        // deleted text is "two" followed by "th". A failure here is recorded, but the package is
        // still saved for the readers.
        EXPECT_TRUE(t.replaceAll("two^pth", "2^p^pTH"));
        writeFile(saved, t.doc->serialise());
    }
};

TEST(TrackedChanges, PythonDocxReadsTheResult) {
    // The test is skipped rather than failed where the Python module is missing, so it only runs
    // where python-docx is installed.
    if (!crypto::test::pythonHasModules({"docx"})) GTEST_SKIP() << "python-docx is not installed";
    SavedWithRevisions s;
    static const char* kScript = R"(import sys, docx
d = docx.Document(sys.argv[1])
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
body = d.element.body
ins = body.findall('.//' + W + 'ins')
deleted = ''.join(t.text for t in body.iter(W + 'delText'))
sys.exit(0 if len(d.paragraphs) == 4 and len(ins) >= 2 and deleted == 'twoth' else 1)
)";
    // The script exits 0 only if it counts four paragraphs, at least two w:ins elements, and
    // deleted text reading "twoth".
    EXPECT_EQ(crypto::test::runPython(kScript, {s.saved.string()}, ""), 0);
}

TEST(TrackedChanges, LibreOfficeListsTheRevisions) {
    // The shell reports whether soffice is on the PATH, and the test is skipped if it is not.
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    SavedWithRevisions s;
    // A profile named like the program's own keeps this office from looking
    // like the user's to the lock-file tests running beside it.
    const std::string profile = std::string(office::kPrivateFolderPrefix) + "profile";
    // timeout bounds the headless conversion at 180 seconds. The user profile lives in the test's
    // temporary folder. The .odt file is written next to saved.docx under the same stem.
    const std::string command = "/usr/bin/timeout 180 soffice -env:UserInstallation=file://" +
                                (s.t.dir / profile).string() + " --headless --norestore --convert-to odt --outdir " +
                                s.t.dir.path().string() + " " + s.saved.string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // LibreOffice keeps the revisions in a text:tracked-changes block with deletion and insertion
    // entries, so finding all three markers in content.xml means both kinds survived the
    // conversion.
    static const char* kScript = R"(import sys, zipfile
x = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode('utf-8')
sys.exit(0 if '<text:tracked-changes' in x and '<text:deletion>' in x and '<text:insertion>' in x else 1)
)";
    EXPECT_EQ(crypto::test::runPython(kScript, {(s.t.dir / "saved.odt").string()}, ""), 0);
}

}  // namespace
}  // namespace tarnwick::word::test
