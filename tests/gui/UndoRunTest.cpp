// File > Undo Last Run: the window's way back from a replacing run, through
// the journal the run kept.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "gui/AppLanguage.h"
#include "gui/journal/frmUndoRun.h"
#include "support/DocxContent.h"

namespace tarnwick::gui::testing {
namespace {

using tarnwick::testing::readFile;

// Each test gets a window whose one Smith to Jones entry searches document bodies, with file
// processing aimed at mDocs. The journal goes under a private XDG_STATE_HOME.
class UndoRunTest : public WindowFixture {
protected:
    void SetUp() override {
        // The folder has to exist before it is named as the start folder.
        std::filesystem::create_directories(mDocs.path());
        window = openWindow();
        add(*window, QStringLiteral("Smith"), QStringLiteral("Jones"));
        // Body is set on every entry, so the replacement reaches the text written by writeDocx.
        for (const auto& entry : window->app().Items()) entry->Body = true;
        child<QAbstractButton>(*window, "optFileProcess(0)")->setChecked(true);
        child<QLineEdit>(*window, "txtStartFolder")->setText(qs(mDocs.path()));
    }

    // One scripted Yes answers the confirmation that Start Replacing asks for. The spy is created
    // before the click, so a runEnded emitted during the click is still counted. The wait, of up
    // to 60 s, happens only if the run is still going.
    void replaceRun() {
        QSignalSpy ended(window.get(), &frmMain::runEnded);
        dialogs.answers = {Answer::Yes};
        QTest::mouseClick(child<QPushButton>(*window, "cmdStartReplacing"), Qt::LeftButton);
        if (window->isRunning()) {
            ASSERT_TRUE(ended.wait(60000));
        }
    }

    // A missing dialog is a non-fatal failure with a null return, so every caller asserts on the
    // result before using it.
    frmUndoRun* openUndo() {
        window->findChild<QAction*>(QStringLiteral("mnuUndoLastRun"))->trigger();
        auto* dialog = window->findChild<frmUndoRun*>(QStringLiteral("frmUndoRun"));
        if (!dialog) ADD_FAILURE() << "no Undo Last Run window";
        return dialog;
    }

    // Reads column c of every top-level row in order, so a whole column can be compared with one
    // QStringList.
    static QStringList column(QTreeWidget& list, int c) {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) texts << list.topLevelItem(i)->text(c);
        return texts;
    }

    tarnwick::testing::TempFolder mDocs;
    tarnwick::testing::TempFolder mState;
    // Declared after mState because its initializer reads mState's path, and members are built in
    // declaration order. Being declared last, window is destroyed first, before the variable and
    // the folders.
    tarnwick::testing::ScopedEnv mStateHome{"XDG_STATE_HOME", mState.path().c_str()};
    std::unique_ptr<frmMain> window;
};

TEST_F(UndoRunTest, TheLastRunIsShownAndUndoneBesideTheWindow) {
    const auto changed = mDocs / "a.docx";
    tarnwick::testing::writeDocx(changed, {{"Mr Smith"}});
    // b.docx has no match, so only a.docx should be listed and counted.
    tarnwick::testing::writeDocx(mDocs / "b.docx", {{"Nobody"}});
    const std::string before = readFile(changed);
    replaceRun();
    // The run must really change the file, or the restore checked below would prove nothing.
    ASSERT_NE(readFile(changed), before);

    frmUndoRun* dialog = openUndo();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal()) << "the main window stays usable";
    auto& list = *child<QTreeWidget>(*dialog, "lstDocuments");
    EXPECT_EQ(column(list, 0), QStringList{qs(changed)});
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("Changed by the run")});
    EXPECT_TRUE(child<QLabel>(*dialog, "lblRun")->text().contains(qs(mDocs.path())));

    // count() > 0 covers an undo that finishes during the click itself; otherwise the test waits
    // up to 30 s.
    QSignalSpy finished(dialog, &frmUndoRun::undoFinished);
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdUndo"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    EXPECT_EQ(readFile(changed), before);
    EXPECT_EQ(column(list, 1), QStringList{QStringLiteral("Restored")});
    EXPECT_EQ(child<QLabel>(*dialog, "lblRun")->text(),
              QStringLiteral("Done: 1 of 1 documents are as they were before the run."));
    EXPECT_FALSE(child<QPushButton>(*dialog, "cmdUndo")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(*dialog, "cmdClose")->isEnabled());
}

// A language switch while the window is open shows the same state in the
// other language: before the undo, and after it with each document's outcome
// (the core's reason too).
TEST_F(UndoRunTest, ALanguageSwitchReachesTheOpenWindowWhateverItShows) {
    // A local guard whose destructor switches back to English even when an ASSERT returns early.
    // Later tests therefore never start in German.
    struct EnglishAgain {
        ~EnglishAgain() {
            gLanguageFile = "English.lng";
            applyLanguage();
        }
    } englishAgain;
    const auto restored = mDocs / "a.docx";
    const auto edited = mDocs / "b.docx";
    tarnwick::testing::writeDocx(restored, {{"Mr Smith"}});
    tarnwick::testing::writeDocx(edited, {{"Ms Smith"}});
    replaceRun();
    // b.docx is rewritten after the run, so its undo is refused. That is why the result reads 1 of
    // 2 and gives b.docx the reason instead of Restored.
    tarnwick::testing::writeDocx(edited, {{"Edited since"}});

    frmUndoRun* dialog = openUndo();
    ASSERT_NE(dialog, nullptr);
    auto& list = *child<QTreeWidget>(*dialog, "lstDocuments");
    // Reads the header labels each time it is called, so it sees the text after a retranslation.
    auto headers = [&] { return QStringList{list.headerItem()->text(0), list.headerItem()->text(1)}; };
    // The switch happens while the dialog is open and before the undo, so the pre-undo state must
    // be retranslated in place.
    gLanguageFile = "German.lng";
    applyLanguage();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Letzten Lauf rückgängig machen"));
    EXPECT_EQ(headers(), (QStringList{QStringLiteral("Dokument"), QStringLiteral("Status")}));
    EXPECT_EQ(child<QPushButton>(*dialog, "cmdUndo")->text(), QStringLiteral("Lauf &rückgängig machen"));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Vom Lauf geändert"), QStringLiteral("Vom Lauf geändert")}));
    EXPECT_TRUE(child<QLabel>(*dialog, "lblRun")->text().startsWith(QStringLiteral("Der letzte Lauf")));

    QSignalSpy finished(dialog, &frmUndoRun::undoFinished);
    QTest::mouseClick(child<QPushButton>(*dialog, "cmdUndo"), Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(30000));
    EXPECT_EQ(column(list, 0), (QStringList{qs(restored), qs(edited)}));
    EXPECT_EQ(column(list, 1), (QStringList{QStringLiteral("Wiederhergestellt"),
                                            QStringLiteral("Das Dokument wurde nach dem Lauf geändert")}));
    EXPECT_EQ(child<QLabel>(*dialog, "lblRun")->text(),
              QStringLiteral("Fertig: 1 von 2 Dokumenten sind wie vor dem Lauf."));

    // Switching back after the undo must retranslate each document's outcome, the core's reason
    // included, and the summary count.
    gLanguageFile = "English.lng";
    applyLanguage();
    EXPECT_EQ(column(list, 0), (QStringList{qs(restored), qs(edited)}));
    EXPECT_EQ(column(list, 1),
              (QStringList{QStringLiteral("Restored"), QStringLiteral("The document changed after the run")}));
    EXPECT_EQ(child<QLabel>(*dialog, "lblRun")->text(),
              QStringLiteral("Done: 1 of 2 documents are as they were before the run."));
    EXPECT_EQ(child<QPushButton>(*dialog, "cmdClose")->text(), QStringLiteral("&Close"));
    EXPECT_FALSE(child<QPushButton>(*dialog, "cmdUndo")->isEnabled()) << "an ended undo cannot start again";
}

TEST_F(UndoRunTest, TheSettingCanKeepNoJournal) {
    // With Journal/Keep set to false, the run is expected to write nothing under the private state
    // home.
    settings.setValue(QStringLiteral("Journal"), QStringLiteral("Keep"), QStringLiteral("false"));
    tarnwick::testing::writeDocx(mDocs / "a.docx", {{"Mr Smith"}});
    replaceRun();
    EXPECT_FALSE(std::filesystem::exists(mState / "tarnwick")) << "no journal folder";

    frmUndoRun* dialog = openUndo();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(child<QLabel>(*dialog, "lblRun")->text(),
              QStringLiteral("No run has been journalled, so there is nothing to undo."));
    EXPECT_FALSE(child<QPushButton>(*dialog, "cmdUndo")->isEnabled());
}

}  // namespace
}  // namespace tarnwick::gui::testing
