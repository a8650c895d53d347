// The file and option tabs: the two sources of documents, the browse
// buttons and their checks, and the change marks.
#include <QSpinBox>

#include "WindowFixture.h"
#include "gui/GuiText.h"
#include "run/RevisionAuthor.h"

namespace tarnwick::gui::testing {
namespace {

class FileTabTest : public WindowFixture {};

// At the first start the folder source is chosen, so the folder box is on and the list-file box is
// off.
TEST_F(FileTabTest, TheFileSourceChoiceSwitchesItsControls) {
    auto w = openWindow();
    EXPECT_TRUE(child<QWidget>(*w, "txtStartFolder")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "txtGetFileName")->isEnabled());
    // optFileProcess(1) switches the source to a list of documents.
    child<QAbstractButton>(*w, "optFileProcess(1)")->click();
    // A list of documents has no subfolders to take in.
    for (const char* off : {"txtStartFolder", "cmdBrowse2", "cboFileTypes", "chkIncludesubfolders"})
        EXPECT_FALSE(child<QWidget>(*w, off)->isEnabled()) << off;
    // Only the list-file box and its browse button come on for a list.
    for (const char* on : {"txtGetFileName", "cmdBrowse3"}) EXPECT_TRUE(child<QWidget>(*w, on)->isEnabled()) << on;
    // Switching back brings the folder controls back and turns the list browse button off again,
    // so both directions of the switch are checked.
    child<QAbstractButton>(*w, "optFileProcess(0)")->click();
    EXPECT_TRUE(child<QWidget>(*w, "cboFileTypes")->isEnabled());
    EXPECT_TRUE(child<QWidget>(*w, "chkIncludesubfolders")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "cmdBrowse3")->isEnabled());
}

TEST_F(FileTabTest, TheFileTypesStartWithTheWordPackages) {
    auto w = openWindow();
    auto* types = child<QComboBox>(*w, "cboFileTypes");
    QStringList items;
    for (int i = 0; i < types->count(); ++i) items << types->itemText(i);
    // The items are compared as one whole list, so an added, missing or reordered entry fails.
    EXPECT_EQ(items, (QStringList{"*.docx;*.docm;*.dotx;*.dotm", "*.doc;*.dot;*.rtf", "*.odt", "*.txt;*.ans;*.asc",
                                  "*.wri;*.wpd;*.wps;*.mcw"}));
    // The first item is the one selected when the window opens.
    EXPECT_EQ(types->currentText(), QStringLiteral("*.docx;*.docm;*.dotx;*.dotm"));
}

// One row of the typed-pattern table: the keys sent, what the box then holds and accepts, and what
// saving and leaving the box leave behind.
struct TypedPattern {
    // The characters sent to the box one at a time.
    const char* typed;
    const char* shown;  // what the box holds while the user is in it
    bool whole;         // a pattern the scan takes
    const char* taken;  // what the project takes: the last whole pattern; null for the one offered
};

class TypedFileTypeTest : public FileTabTest, public ::testing::WithParamInterface<TypedPattern> {};

// Typed into the box and left with Tab: a whole pattern is what the project
// and a run take; an unfinished one shows as invalid and is not taken.
TEST_P(TypedFileTypeTest, AWholePatternIsTakenAndAnUnfinishedOneIsNot) {
    const TypedPattern& c = GetParam();
    auto w = openWindow();
    child<QTabWidget>(*w, "SSTab1")->setCurrentIndex(1);
    auto* types = child<QComboBox>(*w, "cboFileTypes");
    // This is the pattern the box offers before typing, and it stands for taken when a row has
    // null, because nothing whole was typed to replace it.
    const QString offered = types->currentText();
    // This is the base colour before typing; a changed colour is how the box marks an unfinished
    // pattern.
    const QColor normal = types->lineEdit()->palette().color(QPalette::Base);
    QLineEdit* text = types->lineEdit();
    // Select all, then Backspace, empties the box, so the typed text replaces the offered pattern
    // instead of adding to it.
    text->setFocus();
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    // keyClicks sends each character on its own, so the box judges every partial string. A
    // character it refuses is dropped, which is why shown can differ from typed: the space in "*.o
    // dt", the last star of "*.doc*" and every letter of "doc".
    QTest::keyClicks(text, QLatin1String(c.typed));
    EXPECT_EQ(text->text(), QLatin1String(c.shown));
    // A whole pattern is acceptable input. A trailing ";" or a bare "*." is not.
    EXPECT_EQ(text->hasAcceptableInput(), c.whole);
    EXPECT_EQ(text->palette().color(QPalette::Base) == normal, c.whole) << "the box shows an unfinished pattern";

    // The save happens while the box still has focus, so the project must already hold the last
    // whole pattern. For "*.odt;" that is "*.odt". For "*." and "doc" nothing whole was ever
    // typed, so the offered pattern stays.
    ASSERT_TRUE(w->SaveProject(qpath("p.mfs")));
    const QString taken = c.taken ? QLatin1String(c.taken) : offered;
    EXPECT_EQ(qs(w->app().CurrentProject().FileType), taken);
    // Tab leaves the box. After it the box and the project agree; for example "*.odt;" becomes
    // "*.odt" in the box too.
    QTest::keyClick(text, Qt::Key_Tab);
    EXPECT_EQ(types->currentText(), taken) << "leaving the box keeps only a whole pattern";
    EXPECT_EQ(text->palette().color(QPalette::Base), normal);
}

// The rows cover two patterns joined by ";", dropped characters, a trailing separator, a bare
// "*.", text without a "*." start, and an extra star.
INSTANTIATE_TEST_SUITE_P(Patterns, TypedFileTypeTest,
                         ::testing::Values(TypedPattern{"*.odt;*.rtf", "*.odt;*.rtf", true, "*.odt;*.rtf"},
                                           TypedPattern{"*.o dt", "*.odt", true, "*.odt"},
                                           TypedPattern{"*.odt;", "*.odt;", false, "*.odt"},
                                           TypedPattern{"*.", "*.", false, nullptr},
                                           TypedPattern{"doc", "", false, nullptr},
                                           TypedPattern{"*.doc*", "*.doc", true, "*.doc"}));

TEST_F(FileTabTest, AFileTypeFromAProjectIsKeptAsItIsWrittenEvenWhenNotAPattern) {
    auto w = openWindow();
    // Written straight from the project, not from the controls.
    w->app().CurrentProject().FileType = u"Word files";
    ASSERT_TRUE(SaveProjectFile(path("odd.mfs"), w->app()));
    // Loading puts the text into the box unchanged, without the check that applies to typing.
    ASSERT_EQ(w->LoadProject(qpath("odd.mfs")), ProjectLoadOutcome::Loaded);
    EXPECT_EQ(child<QComboBox>(*w, "cboFileTypes")->currentText(), QStringLiteral("Word files"));
    // Saving through the window reads the box back and must neither replace nor clear the
    // non-pattern text.
    ASSERT_TRUE(w->SaveProject(qpath("again.mfs")));
    EXPECT_EQ(w->app().CurrentProject().FileType, u"Word files");
}

TEST_F(FileTabTest, TheFolderChooserGivesAPathWithATrailingSeparator) {
    auto w = openWindow();
    // dialogs.files queues the answer the next file or folder dialog gives; here it is mProgram's
    // path.
    dialogs.files.push_back(qs(mProgram.path()));
    child<QAbstractButton>(*w, "cmdBrowse2")->click();
    // The box gets the chosen path with one "/" added at its end.
    EXPECT_EQ(child<QLineEdit>(*w, "txtStartFolder")->text(), qs(mProgram.path()) + QLatin1Char('/'));
    // fileTitles records each dialog's title, so back() is the title of the dialog cmdBrowse2
    // opened.
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Browse For Folder"));
}

// One browse case: the button, the box it fills and the file given to its dialog. create says
// whether the file is written to disk first, and message is the one message number expected, with
// 0 meaning none. name becomes the case's name in the test output.
struct BrowseCase {
    const char* name;
    const char* button;
    const char* box;
    const char* file;
    bool create;
    int message;  // 0: accepted
};

class Browse : public FileTabTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(Browse, ChecksTheExtensionThenTheFile) {
    const BrowseCase& c = GetParam();
    // Only created files exist; the Missing rows leave the path absent.
    if (c.create) tarnwick::testing::writeFile(path(c.file), "x");
    auto w = openWindow();
    // optLoad(0) enables the txtLoadsearch pair and optFileProcess(1) enables the txtGetFileName
    // pair, so both buttons can be clicked whatever the case uses.
    child<QAbstractButton>(*w, "optLoad(0)")->click();
    child<QAbstractButton>(*w, "optFileProcess(1)")->click();
    // A rejected choice must clear this old text, and an accepted one must replace it.
    child<QLineEdit>(*w, c.box)->setText(QStringLiteral("previous"));
    dialogs.files.push_back(qpath(c.file));
    child<QAbstractButton>(*w, c.button)->click();
    if (c.message == 0) {
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(child<QLineEdit>(*w, c.box)->text(), qpath(c.file));
    } else {
        // numbers() lists the numbers of the messages shown, and exactly one is expected.
        EXPECT_EQ(dialogs.numbers(), std::vector<int>{c.message});
        EXPECT_EQ(dialogs.shown.at(0).icon, Icon::Information);
        EXPECT_EQ(child<QLineEdit>(*w, c.box)->text(), QString());
    }
}

// txtLoadsearch takes .csv in upper case and .xlsx but refuses .doc. txtGetFileName takes .txt and
// refuses .csv, so each box has its own extensions. The refused-extension rows create their file,
// so their number comes from the extension and not from a missing file.
INSTANTIATE_TEST_SUITE_P(
    Files, Browse,
    ::testing::Values(BrowseCase{"ListCsvInCapitals", "btnFileName", "txtLoadsearch", "L.CSV", true, 0},
                      BrowseCase{"ListXlsx", "btnFileName", "txtLoadsearch", "l.xlsx", true, 0},
                      BrowseCase{"ListDoc", "btnFileName", "txtLoadsearch", "l.doc", true, 1006},
                      BrowseCase{"ListMissing", "btnFileName", "txtLoadsearch", "m.tab", false, 1008},
                      BrowseCase{"PathsTxt", "cmdBrowse3", "txtGetFileName", "p.txt", true, 0},
                      BrowseCase{"PathsCsv", "cmdBrowse3", "txtGetFileName", "p.csv", true, 1006},
                      BrowseCase{"PathsMissing", "cmdBrowse3", "txtGetFileName", "q.txt", false, 1008}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileTabTest, ACancelledChoiceChangesNothing) {
    auto w = openWindow();
    child<QLineEdit>(*w, "txtLoadsearch")->setText(QStringLiteral("kept"));
    // No answer is queued in dialogs.files for this click, and the test counts that as a cancelled
    // choice.
    child<QAbstractButton>(*w, "btnFileName")->click();
    EXPECT_EQ(child<QLineEdit>(*w, "txtLoadsearch")->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialogs.shown.empty());
    // A cancel must not write the error log.
    EXPECT_FALSE(std::filesystem::exists(errorLogPath()));
}

TEST_F(FileTabTest, EveryChangeOfAnOptionMarksTheProject) {
    auto w = openWindow();
    for (const char* box :
         {"chkRetainFileDates", "chkUpdateFieldCode", "chkBackUpMode", "chkIncludesubfolders", "chkIgnoreOwnerFiles"}) {
        // The mark is cleared before each control, so each control alone must set it.
        w->setIsModified(false);
        child<QAbstractButton>(*w, box)->click();
        EXPECT_TRUE(w->IsModified()) << box;
    }
    for (const char* text :
         {"txtStartFolder", "txtPasswordOpen", "txtPasswordunprotext", "txtRevisonProperty", "txtRevisionAuthor"}) {
        w->setIsModified(false);
        // One typed key is enough to mark the project.
        QTest::keyClick(child<QLineEdit>(*w, text), Qt::Key_A);
        EXPECT_TRUE(w->IsModified()) << text;
    }
    w->setIsModified(false);
    // Stepping the spin box up must mark the project too.
    QTest::keyClick(child<QSpinBox>(*w, "txtDocumentsAtATime"), Qt::Key_Up);
    EXPECT_TRUE(w->IsModified());
}

TEST_F(FileTabTest, TheEngineSettingsAreStoredAndShownAgain) {
    {
        auto w = openWindow();
        auto* atATime = child<QSpinBox>(*w, "txtDocumentsAtATime");
        // Value 0 shows the text "All cores" instead of a number, and values run up to 64.
        EXPECT_EQ(atATime->value(), 0);
        EXPECT_EQ(atATime->text(), QStringLiteral("All cores"));
        EXPECT_EQ(atATime->maximum(), 64);
        EXPECT_FALSE(child<QCheckBox>(*w, "chkIgnoreOwnerFiles")->isChecked());
        child<QCheckBox>(*w, "chkIgnoreOwnerFiles")->click();
        // The value 6 differs from the default 0, so the round trip can show the stored value.
        atATime->setValue(6);
        // Empty, it shows the account's name it stands for.
        auto* author = child<QLineEdit>(*w, "txtRevisionAuthor");
        EXPECT_EQ(author->text(), QString());
        EXPECT_EQ(author->placeholderText(), qs(systemUserName()));
        // The name has a non-ASCII letter and must come back unchanged from the file.
        author->setText(QStringLiteral("Zoë"));
        ASSERT_TRUE(w->SaveProject(qpath("engine.mfs")));
    }
    // An Application with no window loads the file, which shows the values live in the project and
    // not only in the controls.
    Application app;
    ASSERT_EQ(LoadProjectFile(path("engine.mfs"), app), ProjectLoadOutcome::Loaded);
    EXPECT_TRUE(app.CurrentProject().IgnoreOwnerFiles);
    EXPECT_EQ(app.CurrentProject().DocumentsAtATime, 6);
    EXPECT_EQ(app.CurrentProject().RevisionAuthor, u"Zoë");

    // A new window opened on the file puts the same values back, and loading must not count as a
    // change.
    auto w = openWindow(qpath("engine.mfs"));
    EXPECT_TRUE(child<QCheckBox>(*w, "chkIgnoreOwnerFiles")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*w, "txtDocumentsAtATime")->value(), 6);
    EXPECT_EQ(child<QLineEdit>(*w, "txtRevisionAuthor")->text(), QStringLiteral("Zoë"));
    EXPECT_FALSE(w->IsModified());

    // A project from before these settings shows their defaults.
    PropertyBag old;
    // Only this one key is written, so every setting checked below is absent from the file.
    old.writeBoolean("BacKUpMode", true);
    const auto bytes = encodeByteArrayFile(old.Contents());
    tarnwick::testing::writeFile(path("old.mfs"), std::string(bytes.begin(), bytes.end()));
    // This window still shows the ticked box, 6 and the name, so the defaults must replace those
    // values rather than leave them in place.
    w->OpenProject(qpath("old.mfs"));
    EXPECT_TRUE(child<QCheckBox>(*w, "chkBackUpMode")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*w, "chkIgnoreOwnerFiles")->isChecked());
    EXPECT_EQ(child<QSpinBox>(*w, "txtDocumentsAtATime")->value(), 0);
    EXPECT_EQ(child<QLineEdit>(*w, "txtRevisionAuthor")->text(), QString());
}

TEST_F(FileTabTest, HiddenSettingsAreStoredButNotShown) {
    auto w = openWindow();
    // Neither control is shown, yet setting them in code below still reaches the saved project.
    EXPECT_FALSE(child<QWidget>(*w, "chkForceToSaveChanges")->isVisible());
    EXPECT_FALSE(child<QWidget>(*w, "cboWordVersions")->isVisible());
    child<QCheckBox>(*w, "chkForceToSaveChanges")->setChecked(true);
    // The stored value is the item's text, not its index.
    child<QComboBox>(*w, "cboWordVersions")->setCurrentIndex(2);
    ASSERT_TRUE(w->SaveProject(qpath("hidden.mfs")));
    Application app;
    ASSERT_EQ(LoadProjectFile(path("hidden.mfs"), app), ProjectLoadOutcome::Loaded);
    EXPECT_TRUE(app.CurrentProject().ForceWordToSaveChanges);
    EXPECT_EQ(app.CurrentProject().VirsonOfMSWord, u"Word 2000");
}

}  // namespace
}  // namespace tarnwick::gui::testing
