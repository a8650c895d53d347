/*
 * Checks how ReadLngValue and messageText find texts in a language file. The fixture points the
 * program folder at a fresh temporary folder and selects Test.lng, each test writes that file
 * under Languages, and the lookups read it back. One sample table covers case, blanks, quotes,
 * duplicates and sections, and further tests cover length cuts, missing files, encodings, message
 * sections and which folder and file name are used. setProgramFolder and gLanguageFile are
 * process-wide, so TearDown must restore them before the build-tree test, which expects
 * English.lng.
 */
#include "localisation/LanguageFile.h"

#include <gtest/gtest.h>

#include "app/Application.h"
#include "base/Paths.h"
#include "base/Utf.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;
using testing::writeFile;

class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProgramFolder(mProgram.path());
        gLanguageFile = "Test.lng";
    }
    // Restores the empty program folder and English.lng; the build-tree test at the end checks
    // that gLanguageFile is English.lng, and it would fail after any fixture test without this
    // step.
    void TearDown() override {
        setProgramFolder({});
        gLanguageFile = "English.lng";
    }
    void writeLanguage(const std::string& name, std::string_view content) {
        writeFile(mProgram / "Languages" / name, content);
    }

    TempFolder mProgram;
};

// One sample serves every lookup case. It mixes CRLF and LF endings and holds a comment, padded
// and tabbed keys, quoted values, a key given twice, a line with no '=', a padded mixed-case
// section header, and a second [frmMain] whose key must not be found.
constexpr std::string_view kSample =
    "; a comment line\r\n"
    "[frmMain]\r\n"
    "cmdOK.Caption2=Close\r\n"
    "plain =   spaced value  \r\n"
    "quoted=\"  kept blanks  \"\r\n"
    "single=' single '\r\n"
    "half=\"only one quote\r\n"
    "inner=a \"quoted\" word\r\n"
    "equals=a=b=c\r\n"
    "empty=\r\n"
    "\ttabbed\t=\tvalue\t\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "  [ Global Msg ]  \n"
    "1001=Start?\n"
    "no equals sign here\n"
    "[frmMain]\n"
    "later=second section of the same name is not searched\n";

// name becomes the test name of each instance at the instantiation, so it must be unique and made
// of identifier characters; expected is empty for every case where nothing is found.
struct LookupCase {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
};

class LanguageLookup : public LanguageFileTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LanguageLookup, FollowsTheProfileReaderRules) {
    writeLanguage("Test.lng", kSample);
    EXPECT_EQ(ReadLngValue(std::u16string_view(GetParam().section), std::u16string_view(GetParam().key)),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rules, LanguageLookup,
                         ::testing::Values(LookupCase{"exact", u"frmMain", u"cmdOK.Caption2", u"Close"},
                                           LookupCase{"key_case", u"frmMain", u"cmdok.caption2", u"Close"},
                                           LookupCase{"section_case", u"FRMMAIN", u"CMDOK.CAPTION2", u"Close"},
                                           LookupCase{"section_blanks_and_case", u"global msg", u"1001", u"Start?"},
                                           LookupCase{"blanks_dropped", u"frmMain", u"plain", u"spaced value"},
                                           LookupCase{"tabs_dropped", u"frmMain", u"tabbed", u"value"},
                                           LookupCase{"double_quotes_keep_blanks", u"frmMain", u"quoted",
                                                      u"  kept blanks  "},
                                           LookupCase{"single_quotes", u"frmMain", u"single", u" single "},
                                           LookupCase{"unpaired_quote_stays", u"frmMain", u"half", u"\"only one quote"},
                                           LookupCase{"inner_quotes_stay", u"frmMain", u"inner", u"a \"quoted\" word"},
                                           LookupCase{"equals_in_value", u"frmMain", u"equals", u"a=b=c"},
                                           LookupCase{"empty_value", u"frmMain", u"empty", u""},
                                           LookupCase{"first_duplicate_wins", u"frmMain", u"dup", u"first"},
                                           LookupCase{"missing_key", u"frmMain", u"nothing", u""},
                                           LookupCase{"key_of_other_section", u"global msg", u"cmdOK.Caption2", u""},
                                           LookupCase{"missing_section", u"frmNone", u"cmdOK.Caption2", u""},
                                           LookupCase{"only_first_section_of_a_name", u"frmMain", u"later", u""},
                                           LookupCase{"comment_is_no_key", u"frmMain", u"; a comment line", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 5000 x's come back as their first 4095, and a value of exactly 4095 is kept whole, so the
// cut falls at 4095 and not below it.
TEST_F(LanguageFileTest, LongValuesAreCutAt4095Characters) {
    const std::string value(5000, 'x');
    writeLanguage("Test.lng", "[s]\nlong=" + value + "\nshort=" + std::string(4095, 'y') + "\n");
    EXPECT_EQ(ReadLngValue("s", "long"), std::u16string(4095, u'x'));
    EXPECT_EQ(ReadLngValue("s", "short").size(), 4095u);
    // Characters, not bytes: 5000 two-byte characters still give 4095.
    std::string umlauts;
    for (int i = 0; i < 5000; ++i) umlauts += "ü";
    writeLanguage("Test.lng", "[s]\nlong=" + umlauts + "\n");
    EXPECT_EQ(ReadLngValue("s", "long"), std::u16string(4095, u'ü'));
}

// No Test.lng is written, so the first lookup meets a missing file; an empty file name must
// likewise give an empty text and not an error.
TEST_F(LanguageFileTest, MissingFileGivesEmptyTexts) {
    EXPECT_EQ(ReadLngValue("frmMain", "cmdOK.Caption2"), u"");
    gLanguageFile = "";
    EXPECT_EQ(ReadLngValue("frmMain", "cmdOK.Caption2"), u"");
}

// Neither switching gLanguageFile nor rewriting Other.lng needs a reload step, because the next
// messageText call already sees the change; nothing may keep the file's contents between calls.
TEST_F(LanguageFileTest, TheFileIsTakenAnewOnEveryCall) {
    writeLanguage("Test.lng", "[global msg]\n1020=Untitled\n");
    writeLanguage("Other.lng", "[global msg]\n1020=Unbenannt\n");
    EXPECT_EQ(messageText(1020), u"Untitled");
    gLanguageFile = "Other.lng";
    EXPECT_EQ(messageText(1020), u"Unbenannt");
    writeLanguage("Other.lng", "[global msg]\n1020=Changed on disk\n");
    EXPECT_EQ(messageText(1020), u"Changed on disk");
}

// The first file starts with the UTF-8 byte order mark and holds UTF-8 bytes. The second has no
// mark and holds the Windows-1252 bytes of the same words, and both must read as the same text.
TEST_F(LanguageFileTest, EncodingIsUtf8ElseWindows1252) {
    writeLanguage("Test.lng",
                  "\xEF\xBB\xBF[s]\nk=Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x82\xAC\n");
    EXPECT_EQ(ReadLngValue("s", "k"), u"Grüße €");
    writeLanguage("Test.lng",
                  "[s]\nk=Gr\xFC\xDF"
                  "e \x80\n");
    EXPECT_EQ(ReadLngValue("s", "k"), u"Grüße €");
}

// 1019 is written in both sections, and messageText(1019) must take the [global str] value, while
// 1001 comes from [global msg]; the number alone picks the section.
TEST_F(LanguageFileTest, MessageNumbersUseFourDigitsAndTheirSections) {
    writeLanguage("Test.lng", "[global str]\n1019=word failed\n[global msg]\n1019=wrong section\n1001=confirm\n");
    EXPECT_EQ(messageText(1019), u"word failed");
    EXPECT_EQ(messageText(1001), u"confirm");
}

// A decoy secret.lng sits in the program folder itself. A relative path that climbs out of
// Languages and an absolute path to the decoy both still read Languages/secret.lng, so only the
// last part of the name is used.
TEST_F(LanguageFileTest, OnlyTheFileNameOfTheChoiceCounts) {
    writeFile(mProgram / "secret.lng", "[s]\nk=outside\n");
    writeLanguage("secret.lng", "[s]\nk=inside\n");
    gLanguageFile = "../secret.lng";
    EXPECT_EQ(ReadLngValue("s", "k"), u"inside");
    gLanguageFile = (mProgram / "secret.lng").string();
    EXPECT_EQ(ReadLngValue("s", "k"), u"inside");
}

// At first only the lower-case folder exists, and languageFolder must return it; once Languages
// also holds Test.lng, its value is the one read.
TEST_F(LanguageFileTest, BuildTreeSpellingOfTheFolderIsFound) {
    writeFile(mProgram / "languages" / "Test.lng", "[s]\nk=lower\n");
    EXPECT_EQ(languageFolder(), mProgram / "languages");
    EXPECT_EQ(ReadLngValue("s", "k"), u"lower");
    writeLanguage("Test.lng", "[s]\nk=upper\n");
    EXPECT_EQ(ReadLngValue("s", "k"), u"upper");
}

TEST_F(LanguageFileTest, AFolderInPlaceOfTheFileReadsEmpty) {
    std::filesystem::create_directories(mProgram / "Languages" / "Test.lng");
    EXPECT_EQ(ReadLngValue("s", "k"), u"");
}

}  // namespace
}  // namespace tarnwick

namespace tarnwick {
namespace {

// The build tree carries the shipped files beside the programs, and the
// default choice is English.
TEST(LanguageFileBuildTree, DefaultLanguageIsFoundBesideTheProgram) {
    // This holds only because the TearDown of every fixture test put English.lng back.
    EXPECT_EQ(gLanguageFile, std::filesystem::path("English.lng"));
    setProgramFolder(TARNWICK_BINARY_DIR);
    EXPECT_EQ(messageText(1020), u"Untitled");
    EXPECT_EQ(ReadLngValue("frmMain", "frmMain.caption"), u"Marrowfin for Word");
    // The leading blank can survive only if the shipped file quotes the value, because unquoted
    // blanks are dropped.
    EXPECT_EQ(messageText(1021), u" *");
    setProgramFolder({});
}

}  // namespace
}  // namespace tarnwick
