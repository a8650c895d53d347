// The window's texts from the language file and the language dialog.
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "WindowFixture.h"
#include "gui/frmChangeLanguage.h"

namespace tarnwick::gui::testing {
namespace {

// Adds two helpers to WindowFixture: one plays the user in the language dialog, and one writes a
// language file into the program's Languages folder, which is the folder the dialog lists.
class LanguageTest : public WindowFixture {
protected:
    // Plays the user's part: picks a language in the dialog and presses OK.
    void chooseInDialog(const QString& language) {
        // The handler runs when the code under test shows a dialog, and it returns the result the
        // dialog holds after OK. If the language is not listed, findText gives -1 and the combo
        // box is left with no selection.
        dialogs.onDialog = [language](QDialog& d) {
            auto* list = d.findChild<QComboBox*>(QStringLiteral("cboLanguage"));
            list->setCurrentIndex(list->findText(language));
            d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return d.result();
        };
    }
    void writeLanguage(const char* name, const std::string& text) {
        // Writing "X.lng" here makes the dialog offer "X", the file name without its extension.
        tarnwick::testing::writeFile(mProgram / "Languages" / name, text);
    }
};

// Before any choice is made, the stored language is English.lng. A fresh SettingsStore over
// settings.ini then reads the new choice back, which shows that it was written to the file and not
// just held by this object.
TEST_F(LanguageTest, TheStoredChoiceIsEnglishUntilOneIsMade) {
    EXPECT_EQ(settings.languageFile(), QStringLiteral("English.lng"));
    settings.setLanguageFile(QStringLiteral("German.lng"));
    EXPECT_EQ(SettingsStore(qpath("settings.ini")).languageFile(), QStringLiteral("German.lng"));
}

TEST_F(LanguageTest, DialogListsTheFolderAndSelectsTheLanguageInUse) {
    // gLanguageFile is the language in use. The dialog selects the entry whose text equals that
    // file name without ".lng".
    gLanguageFile = "German.lng";
    frmChangeLanguage dialog(settings);
    auto* list = child<QComboBox>(dialog, "cboLanguage");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("English"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("German"));
    EXPECT_EQ(list->currentText(), QStringLiteral("German"));
    EXPECT_EQ(child<QPushButton>(dialog, "cmdOK")->text(), QStringLiteral("OK"));
}

TEST_F(LanguageTest, OkWithNothingSelectedStoresNothingAndStaysOpen) {
    gLanguageFile = "german.lng";  // differs in letter case only: nothing matches
    frmChangeLanguage dialog(settings);
    // The match is case sensitive, so "german.lng" selects nothing and the index is -1.
    EXPECT_EQ(child<QComboBox>(dialog, "cboLanguage")->currentIndex(), -1);
    bool changed = false;
    QObject::connect(&dialog, &frmChangeLanguage::LanguageChanged, [&] { changed = true; });
    // With no selection, OK emits no LanguageChanged and does not accept. INIFILE/PATH stays empty
    // and gLanguageFile keeps its old value.
    dialog.cmdOK_Click();
    EXPECT_FALSE(changed);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(settings.value(QStringLiteral("INIFILE"), QStringLiteral("PATH")).isEmpty());
    EXPECT_EQ(gLanguageFile, std::filesystem::path("german.lng"));
}

// Without a project file, the "Untitled" part of the title is itself a text from the language
// file, so a switch translates both halves of the title. The new choice is stored under
// INIFILE/PATH.
TEST_F(LanguageTest, SwitchWithoutAProjectFileRenamesTheUntitledProject) {
    auto w = openWindow();
    ASSERT_EQ(w->windowTitle(), QStringLiteral("Untitled - Marrowfin for Word"));
    chooseInDialog(QStringLiteral("German"));
    w->mnuChangeLanguage_Click();
    EXPECT_EQ(settings.value(QStringLiteral("INIFILE"), QStringLiteral("PATH")), QStringLiteral("German.lng"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Unbenannt - Marrowfin für Word"));
    EXPECT_EQ(child<QPushButton>(*w, "cmdAdd")->text(), QStringLiteral("Hin&zufügen"));
    EXPECT_EQ(child<QTabWidget>(*w, "SSTab1")->tabText(0), QStringLiteral("Ersetzungen"));
    EXPECT_EQ(child<QTabWidget>(*w, "SSTab1")->tabText(2), QStringLiteral("Optionen"));
    EXPECT_EQ(child<QCheckBox>(*w, "chkIgnoreOwnerFiles")->text(),
              QStringLiteral("Veraltete Besitzerdateien übergehen"));
    // At this value the spin box shows a translated special text instead of a number, and its hint
    // is translated too.
    EXPECT_EQ(child<QSpinBox>(*w, "txtDocumentsAtATime")->text(), QStringLiteral("Alle Kerne"));
    EXPECT_TRUE(child<QSpinBox>(*w, "txtDocumentsAtATime")->toolTip().startsWith(QStringLiteral("Wie viele")));
}

TEST_F(LanguageTest, SwitchWithAProjectFileKeepsItsName) {
    auto w = openWindow();
    dialogs.files.push_back(qpath("named.mfs"));
    // Save(false) takes its file name from the path queued in dialogs.files.
    ASSERT_TRUE(w->Save(false));
    chooseInDialog(QStringLiteral("German"));
    w->mnuChangeLanguage_Click();
    // A saved project's file name is not translated; only the program name after it is.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("named.mfs - Marrowfin für Word"));
}

// Any key absent from the file gives an empty text, not the English one. The escaped \r\n in
// chkBackUpMode.Hint becomes a real line break, while the same escape in optLoad(0).Hint stays
// literal.
TEST_F(LanguageTest, MissingKeysGiveEmptyTextsAndHintsKeepTheirLineBreaks) {
    writeLanguage("Sparse.lng",
                  "[frmMain]\nfrmMain.caption=Sparse\ncmdDelete.caption=Remove\n"
                  "[global msg]\n1020=Nameless\nchkBackUpMode.Hint=Copy first\\r\\nthen change\n"
                  "optLoad(0).Hint=From\\r\\nfile\n");
    auto w = openWindow();
    gLanguageFile = "Sparse.lng";
    w->LoadLng();
    EXPECT_EQ(child<QPushButton>(*w, "cmdAdd")->text(), QString());
    EXPECT_EQ(child<QPushButton>(*w, "cmdDelete")->text(), QStringLiteral("Remove"));
    EXPECT_EQ(child<QWidget>(*w, "chkBackUpMode")->toolTip(), QStringLiteral("Copy first\nthen change"));
    EXPECT_EQ(child<QWidget>(*w, "optLoad(0)")->toolTip(), QStringLiteral("From\\r\\nfile"));
    EXPECT_EQ(w->replacementTab().model().header(1), QString());
    // The title joins message 1020 ("Nameless") as the untitled name with frmMain.caption
    // ("Sparse").
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nameless - Sparse"));
}

TEST_F(LanguageTest, SeparatorsAndRecentFilesKeepTheirFormAfterASwitch) {
    // The recent-files entry is stored before the window opens, so the menu already holds it when
    // the switch happens.
    settings.setValue(QStringLiteral("MRUFiles"), QStringLiteral("0"), QStringLiteral("/p/a.mfs"));
    auto w = openWindow();
    chooseInDialog(QStringLiteral("German"));
    w->mnuChangeLanguage_Click();
    // After the switch, each separator is still a separator and has not been given a text.
    for (const char* name : {"mnusep1", "mnuSep2", "mnusep3", "mnusep4"}) {
        auto* separator = child<QAction>(*w, name);
        ASSERT_TRUE(separator);
        EXPECT_TRUE(separator->isSeparator()) << name;
    }
    // The recent entry keeps its "&1" accelerator and the four spaces before its path.
    EXPECT_EQ(child<QMenu>(*w, "mnuRecent")->actions().at(0)->text(), QStringLiteral("&1    /p/a.mfs"));
}

}  // namespace
}  // namespace tarnwick::gui::testing
