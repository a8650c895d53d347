// Checks of the language files that ship with the program: every file has
// exactly the keys of English.lng, with the same placeholders in each text.
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <set>

#include "base/Utf.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

// Points at the languages folder of the source tree, not at any copy beside the programs.
const std::filesystem::path kFolder = std::filesystem::path(TARNWICK_SOURCE_DIR) / "languages";

// Folds case through ICU, so comparisons here ignore case for any letter, in line with the
// case-blind lookups of the reader.
std::string lower(std::string s) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(s);
    u.foldCase();
    std::string out;
    return u.toUTF8String(out);
}

// section -> key (both folded) -> raw key as written. Duplicates are errors.
using KeyMap = std::map<std::string, std::map<std::string, std::string>>;

// A simpler and stricter parse than the reader's. Lines are split on newline with a trailing
// carriage return dropped, and blank and ';' lines are skipped. A '[' line opens a section, and
// every other line must hold '=' with the key before it. Values are not read; each oddity goes
// into problems and parsing goes on.
KeyMap keysOf(const std::filesystem::path& file, std::vector<std::string>& problems) {
    KeyMap keys;
    const std::string content = testing::readFile(file);
    // Bad UTF-8 is only reported, so the key checks still run.
    if (!text::isValidUtf8(content)) problems.push_back("not UTF-8");
    std::string section;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(pos, end - pos);
        // When the last line has no newline, end is the size and pos passes it, which ends the
        // loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // Without ']', find gives npos, and npos - 1 is so large that substr takes the rest of
            // the line.
            section = lower(line.substr(1, line.find(']') - 1));
            if (keys.contains(section)) problems.push_back("section twice: " + section);
            // The section is created even when empty, so a header given twice with no keys between
            // still counts as twice.
            keys[section];
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            problems.push_back("line without '=': " + line);
            continue;
        }
        const std::string key = line.substr(0, eq);
        // emplace keeps the first spelling of a key, and a later key that folds the same, as dup
        // and DUP would, is reported.
        if (!keys[section].emplace(lower(key), key).second) problems.push_back("key twice: " + key);
    }
    return keys;
}

// directory_iterator gives no set order, so sorting keeps the file order, and with it the order of
// failures, the same on each run.
std::vector<std::filesystem::path> languageFiles() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(kFolder))
        if (e.path().extension() == ".lng") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Values go through readProfileString, the program's own reader, so quotes and blanks are handled
// as at run time.
std::u16string value(const std::filesystem::path& file, const std::string& section, const std::string& key) {
    return readProfileString(file, text::fromUtf8(section), text::fromUtf8(key));
}

TEST(ShippedLanguages, EveryFileHasExactlyTheKeysAndPlaceholdersOfEnglish) {
    const auto english = kFolder / "English.lng";
    std::vector<std::string> problems;
    const KeyMap reference = keysOf(english, problems);
    // The message after << is built only when the expectation fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << "English.lng: " << problems.front();
    const auto files = languageFiles();
    ASSERT_GE(files.size(), 2u);
    // English.lng is among the files, so it is compared with itself, and its own parse problems
    // are added as failures again.
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        problems.clear();
        const KeyMap keys = keysOf(file, problems);
        for (const auto& p : problems) ADD_FAILURE() << p;
        // Each English key must be in this file, found by folded names, and its text must carry
        // the same placeholders as the English text; both are read through the real reader with
        // the English spelling of the key.
        for (const auto& [section, entries] : reference) {
            for (const auto& [folded, raw] : entries) {
                const auto s = keys.find(section);
                if (s == keys.end() || !s->second.contains(folded)) {
                    ADD_FAILURE() << "missing [" << section << "] " << raw;
                    continue;
                }
                EXPECT_EQ(placeholdersOf(value(file, section, raw)), placeholdersOf(value(english, section, raw)))
                    << "[" << section << "] " << raw;
            }
        }
        // This checks the other direction: a key in this file that English.lng lacks is reported,
        // and together with the loop above this makes the two key sets equal.
        for (const auto& [section, entries] : keys)
            for (const auto& [folded, raw] : entries)
                if (!reference.contains(section) || !reference.at(section).contains(folded))
                    ADD_FAILURE() << "key not in English.lng: [" << section << "] " << raw;
    }
}

// The texts the program reads, with the placeholders each must hold.
struct Required {
    std::string section;
    std::string key;
    // Compared with == against placeholdersOf of the read text, so the list must match that result
    // exactly, count included.
    std::vector<std::u16string> placeholders;
};

// Built once, on the first call, by a lambda that runs at once and fills a function-local static.
const std::vector<Required>& requiredTexts() {
    static const std::vector<Required> list = [] {
        std::vector<Required> r = {
            {"frmProcessingDocuments", "lblDocChanged.Caption1", {u"%s", u"%d1", u"%d2"}},
            {"frmProcessingDocuments", "lblDocChanged.Caption2", {u"%d1", u"%d2"}},
            {"frmProcessingDocuments", "lblChangesMade.caption", {u"%d"}},
            {"frmProcessingDocuments", "lblChangesMade.caption1", {u"%d"}},
            {"frmProcessingDocuments", "cmdOK.caption", {}},
            {"frmProcessingDocuments", "cmdOK.Caption2", {}},
            {"frmMain", "frmMain.caption", {}},
            {"global str", "1019", {}},
        };
        // Numbered messages whose texts take no placeholders.
        for (const char* n : {"1001", "1003", "1004", "1005", "1006", "1008", "1011", "1012", "1014", "1016", "1017",
                              "1020", "1021", "1023", "1024", "1026", "1027", "1028", "1029"})
            r.push_back({"global msg", n, {}});
        // Numbered messages that each must hold %s.
        for (const char* n : {"1010", "1013", "1037"}) r.push_back({"global msg", n, {u"%s"}});
        for (const char* n : {"cmdBack.caption", "cmdForward.caption", "cmdHome.caption"})
            r.push_back({"frmHelp", n, {}});
        for (const char* n : {"msgManualMissing", "msgHomePageNotWeb", "msgNoBrowser"})
            r.push_back({"frmHelp", n, {u"%s"}});
        for (const char* n :
             {"frmUndoRun.caption", "lblNoRun.caption", "colDocument.caption", "colStatus.caption", "cmdUndo.caption",
              "cmdClose.caption", "stWaiting", "stRestored", "stAlready", "msgUndoing"})
            r.push_back({"frmUndoRun", n, {}});
        r.push_back({"frmUndoRun", "lblRun.caption", {u"%s", u"%d", u"%d1"}});
        r.push_back({"frmUndoRun", "msgDone", {u"%d1", u"%d2"}});
        r.push_back({"frmUndoRun", "msgFailed", {u"%s"}});
        r.push_back({"global msg", "1070", {u"%s"}});
        r.push_back({"frmMain", "mnuUndoLastRun.caption", {}});
        // Indexed keys are built as they are spelled in the file: i from 0 to 5 gives
        // vsflex.TextMatrix(0,0) up to vsflex.TextMatrix(0,5).
        for (int i = 0; i < 6; ++i) r.push_back({"frmMain", ("vsflex.TextMatrix(0," + std::to_string(i) + ")"), {}});
        for (int i = 0; i < 2; ++i) r.push_back({"frmMain", ("SSTab1.TabCaption(" + std::to_string(i) + ")"), {}});
        // The same tab caption key appears in two windows, here with indexes 0 to 3, against 0 and
        // 1 for frmMain.
        for (int i = 0; i < 4; ++i)
            r.push_back({"frmProcessingDocuments", ("SSTab1.TabCaption(" + std::to_string(i) + ")"), {}});
        return r;
    }();
    return list;
}

// This test needs no English reference: each file on its own must hold every required text, not
// empty, with exactly the listed placeholders.
TEST(ShippedLanguages, TheTextsTheProgramReadsAreThere) {
    for (const auto& file : languageFiles()) {
        SCOPED_TRACE(file.filename().string());
        for (const auto& r : requiredTexts()) {
            const auto text = value(file, r.section, r.key);
            EXPECT_FALSE(text.empty()) << "[" << r.section << "] " << r.key;
            EXPECT_EQ(placeholdersOf(text), r.placeholders) << "[" << r.section << "] " << r.key;
        }
        // A running run is told from a finished one by the button's caption.
        EXPECT_NE(value(file, "frmProcessingDocuments", "cmdOK.caption"),
                  value(file, "frmProcessingDocuments", "cmdOK.Caption2"));
    }
}

// Every caption and hint that applying a language reads.
TEST(ShippedLanguages, EnglishHasEveryWindowKey) {
    // Only English.lng is checked here; the first test already makes every other file hold the
    // same keys.
    const auto english = kFolder / "English.lng";
    std::vector<std::string> problems;
    const KeyMap keys = keysOf(english, problems);
    // Folds both names before looking them up, so the mixed spellings below, such as .Hint and
    // .caption, match whatever case the file uses.
    auto has = [&](const std::string& section, const std::string& key) {
        const auto s = keys.find(lower(section));
        return s != keys.end() && s->second.contains(lower(key));
    };
    // Each of these needs both a frmMain caption and a [global msg] hint.
    const std::vector<std::string> captionAndHint = {"cmdStartSearching",
                                                     "cmdStartReplacing",
                                                     "cmdBrowse2",
                                                     "cmdBrowse3",
                                                     "btnFileName",
                                                     "cmdAdd",
                                                     "cmdDelete",
                                                     "lblISOVersion",
                                                     "lblRevisionBy",
                                                     "lblRevison",
                                                     "lblPasswordProtect",
                                                     "lblPasswordOpen",
                                                     "lblMSwordVerions",
                                                     "lblSpreadsheettypes",
                                                     "lblStartfolder",
                                                     "lblSearchType",
                                                     "lblSearchLocation",
                                                     "lblDivide",
                                                     "chkRetainFileDates",
                                                     "chkUpdateFieldCode",
                                                     "chkBackUpMode",
                                                     "chkForceToSaveChanges",
                                                     "chkIncludesubfolders",
                                                     "chkMatchCase",
                                                     "chkWholeWord",
                                                     "chkFieldCodes",
                                                     "chkFirstOnly",
                                                     "optLoad(0)",
                                                     "optLoad(1)",
                                                     "optFileProcess(0)",
                                                     "optFileProcess(1)"};
    for (const auto& n : captionAndHint) {
        EXPECT_TRUE(has("frmMain", n + ".caption")) << n;
        EXPECT_TRUE(has("global msg", n + ".Hint")) << n;
    }
    // Names that need only a hint in [global msg].
    for (const char* n : {"txtRevisonProperty", "txtPasswordOpen", "txtPasswordunprotext", "txtStartFolder",
                          "txtGetFileName", "txtLoadsearch", "cboversion", "cboWordVersions", "cboFileTypes",
                          "CboSearchType", "tblTarnwick1", "tblTarnwick2", "tblTarnwick3"})
        EXPECT_TRUE(has("global msg", std::string(n) + ".Hint")) << n;
    // Names that need only a frmMain caption.
    for (const char* n :
         {"mnuFile", "mnuOpen", "menuSave", "menuSaveAs", "mnuRecent", "mnuExit", "menuOption", "mnuStartProcessing",
          "mnuImportList", "mnuExportList", "mnuChangeLanguage", "mnuHelp", "mnuHelp1", "mnuHomePage"})
        EXPECT_TRUE(has("frmMain", std::string(n) + ".caption")) << n;
    for (const char* n : {"cmdOK", "cmdCopyLog", "lblDocChanged", "lblwarning"})
        EXPECT_TRUE(has("frmProcessingDocuments", std::string(n) + ".caption")) << n;
    // These need a caption under [frmChangeLanguage] and a hint under [global msg].
    for (const char* n : {"cmdOK", "cmdCancel", "lblLanguage"}) {
        EXPECT_TRUE(has("frmChangeLanguage", std::string(n) + ".caption")) << n;
        EXPECT_TRUE(has("global msg", std::string(n) + ".Hint")) << n;
    }
}

}  // namespace
}  // namespace tarnwick
