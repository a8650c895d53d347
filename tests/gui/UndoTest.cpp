// Undo and redo of the search/replace list: each change one step, the list
// and the grid back as they were, the project's mark following the steps.
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include "ListFileText.h"
#include "WindowFixture.h"
#include "gui/mainwindow/GridView.h"
#include "support/TempFolder.h"

namespace tarnwick::gui::testing {
namespace {

// The using-declarations make these protected helpers public, so the StepCase lambdas, which are
// not members, can reach them through an UndoTest reference.
class UndoTest : public WindowFixture {
public:
    // The steps of the table below play the user's part through these.
    using WindowFixture::child;
    using WindowFixture::dialogs;
    using WindowFixture::editor;
    using WindowFixture::path;
    using WindowFixture::qpath;

protected:
    // What the grid shows of each row: its key, find and replace texts, and places.
    static QStringList rows(frmMain& w) {
        // Column 3 is left out. Two rows a/1 and b/2, each searching the body, read
        // "Item-1|a|1|Body" and "Item-2|b|2|Body".
        QStringList shown;
        for (int row = 0; row < w.replacementTab().model().rowCount(); ++row)
            shown << key(w, row) + QLatin1Char('|') + cell(w, row, 1) + QLatin1Char('|') + cell(w, row, 2) +
                         QLatin1Char('|') + cell(w, row, 4);
        return shown;
    }
    // What the list itself holds, in its order.
    static QStringList entries(frmMain& w) {
        // Reads the list rather than the grid, so a step that updates only one of the two shows up
        // as a mismatch.
        QStringList held;
        for (const auto& e : w.app().Items())
            held << qs(e->Key) + QLatin1Char('|') + qs(e->FindWhat) + QLatin1Char('|') + qs(e->ReplaceWith);
        return held;
    }
    static void press(frmMain& w, int key, Qt::KeyboardModifiers modifiers) {
        // Focus is set first so the key event goes to the grid, where the shortcut is handled,
        // whatever widget had focus before.
        GridView& grid = w.replacementTab().grid();
        grid.setFocus();
        QTest::keyClick(&grid, static_cast<Qt::Key>(key), modifiers);
    }
    static void undo(frmMain& w) { press(w, Qt::Key_Z, Qt::ControlModifier); }
    static void redo(frmMain& w) { press(w, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
};

// name becomes the test-name suffix through the generator lambda at the end of the instantiation,
// and step performs the one user change.
struct StepCase {
    const char* name;
    std::function<void(UndoTest&, frmMain&)> step;
};

// Three saved rows, then one change; Ctrl+Z takes exactly that change back
// (grid, list and mark), Ctrl+Shift+Z makes it again.
class OneStepTest : public UndoTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OneStepTest, UndoTakesBackTheChangeAndRedoMakesItAgain) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"), QStringLiteral("1"));
    add(*w, QStringLiteral("b"), QStringLiteral("2"));
    add(*w, QStringLiteral("c"), QStringLiteral("3"));
    // The scripted file dialog answers the save with p.mfs. The save gives a clean mark, so undo
    // can be checked to return to unmodified.
    dialogs.files.push_back(qpath("p.mfs"));
    ASSERT_TRUE(w->Save(true));
    ASSERT_FALSE(w->IsModified());
    const QStringList before = rows(*w), listBefore = entries(*w);

    GetParam().step(*this, *w);
    // Lets queued updates land before the grid and the list are read back.
    QApplication::processEvents();
    const QStringList after = rows(*w), listAfter = entries(*w);
    // Stops a step that silently does nothing from passing, since undoing no change would
    // trivially restore "before".
    ASSERT_NE(after, before) << "the step changed nothing";
    ASSERT_TRUE(w->IsModified());

    undo(*w);
    EXPECT_EQ(rows(*w), before);
    EXPECT_EQ(entries(*w), listBefore);
    EXPECT_FALSE(w->IsModified()) << "back where the project file is";
    EXPECT_FALSE(w->windowTitle().contains(messageWithArgs(1021, {})));

    redo(*w);
    EXPECT_EQ(rows(*w), after);
    EXPECT_EQ(entries(*w), listAfter);
    EXPECT_TRUE(w->IsModified());
    // After the single step is redone there is nothing left to redo, while undo is available
    // again.
    EXPECT_FALSE(child<QAction>(*w, "mnuRedo")->isEnabled());
    EXPECT_TRUE(child<QAction>(*w, "mnuUndo")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Steps, OneStepTest,
    ::testing::Values(StepCase{"TypedCell",
                               [](UndoTest&, frmMain& w) {
                                   GridView& grid = w.replacementTab().grid();
                                   // Row 1, column 2 is b's replace text "2". selectAll makes the
                                   // typed "two" replace it instead of being added to it.
                                   ASSERT_TRUE(grid.startEditing(grid.model()->index(1, 2)));
                                   QLineEdit* cellEditor = UndoTest::editor(w);
                                   ASSERT_TRUE(cellEditor);
                                   cellEditor->selectAll();
                                   QTest::keyClicks(cellEditor, QStringLiteral("two"));
                                   QTest::keyClick(cellEditor, Qt::Key_Return);
                               }},
                      StepCase{"DeleteKeyOnACell",
                               [](UndoTest&, frmMain& w) {
                                   GridView& grid = w.replacementTab().grid();
                                   grid.setFocus();
                                   // Delete on column 1 of row 1 empties the find text "b", one
                                   // step with no editor opened.
                                   grid.setCurrentIndex(grid.model()->index(1, 1));
                                   QTest::keyClick(&grid, Qt::Key_Delete);
                               }},
                      StepCase{"RowAdded",
                               [](UndoTest& t, frmMain& w) {
                                   t.child<QAbstractButton>(w, "cmdAdd")->click();
                                   // Escape ends the editor that Add opens without typing
                                   // anything, so the new row is the only change.
                                   QTest::keyClick(UndoTest::editor(w), Qt::Key_Escape);
                               }},
                      StepCase{"MiddleRowDeleted",
                               [](UndoTest& t, frmMain& w) {
                                   // Removes b, the middle one of the three rows.
                                   w.replacementTab().grid().selectRow(1);
                                   t.child<QAbstractButton>(w, "cmdDelete")->click();
                               }},
                      StepCase{"ListCleared",
                               [](UndoTest& t, frmMain& w) {
                                   GridView& grid = w.replacementTab().grid();
                                   grid.setFocus();
                                   // Ctrl+A selects every row, so Delete clears the whole list in
                                   // one step.
                                   QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
                                   t.child<QAbstractButton>(w, "cmdDelete")->click();
                               }},
                      StepCase{"ListImported",
                               [](UndoTest& t, frmMain& w) {
                                   // The import file is the heading line plus one row with CRLF
                                   // line ends. The scripted file dialog hands its path to the
                                   // import.
                                   tarnwick::testing::writeFile(t.path("in.csv"),
                                                                kListHeadings + "imported,,Normal Search,TRUE\r\n");
                                   t.dialogs.files.push_back(t.qpath("in.csv"));
                                   w.mnuImportList_Click();
                               }},
                      StepCase{"PlaceTicked",
                               [](UndoTest& t, frmMain& w) {
                                   // Row 0 is made current so that ticking the third place in
                                   // cboLookIn changes that row's places column.
                                   w.replacementTab().grid().setCurrentIndex(w.replacementTab().model().index(0, 1));
                                   t.child<QListWidget>(w, "cboLookIn")->item(2)->setCheckState(Qt::Checked);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Deleting b and undoing puts b back at row 1 under its old key Item-2. Adding d then takes
// Item-4. Undoing twice removes first its text and then its row, because add makes two steps. The
// next row, e, is keyed Item-5, because the key counter is not rewound.
TEST_F(UndoTest, AnUndoneRowKeepsItsPlaceAndItsKeyIsNotGivenAgain) {
    auto w = openWindow();
    for (const char* find : {"a", "b", "c"}) add(*w, QLatin1String(find));
    w->replacementTab().grid().selectRow(1);
    child<QAbstractButton>(*w, "cmdDelete")->click();
    undo(*w);
    // No replace text was given, so each entry ends with an empty field.
    EXPECT_EQ(entries(*w), (QStringList{"Item-1|a|", "Item-2|b|", "Item-3|c|"}));

    add(*w, QStringLiteral("d"));
    undo(*w);  // the typed text
    undo(*w);  // the row
    add(*w, QStringLiteral("e"));
    EXPECT_EQ(key(*w, 3), QStringLiteral("Item-5")) << "Item-4 belonged to the undone row";
    // Adding e after the undos drops the branch that could have been redone.
    EXPECT_FALSE(child<QAction>(*w, "mnuRedo")->isEnabled()) << "a new change drops what was undone";
}

// The menu's Undo with a cell editor open: the editor's text is written
// first, as a step of its own, and that step is what is undone.
TEST_F(UndoTest, TheMenusUndoEndsAnOpenCellEditorFirst) {
    auto w = openWindow();
    // Starts from a clean mark, so the first undo can be checked to return to unmodified.
    w->setIsModified(false);
    GridView& grid = w->replacementTab().grid();
    child<QAbstractButton>(*w, "cmdAdd")->click();
    ASSERT_TRUE(grid.isEditing());
    child<QAction>(*w, "mnuUndo")->trigger();
    EXPECT_FALSE(grid.isEditing());
    // The second Add below gets Item-2, because Item-1 went to this undone row.
    EXPECT_TRUE(entries(*w).isEmpty()) << "an untouched editor is no step: the row itself is undone";
    EXPECT_FALSE(w->IsModified());

    child<QAbstractButton>(*w, "cmdAdd")->click();
    ASSERT_TRUE(editor(*w));
    QTest::keyClicks(editor(*w), QStringLiteral("typed"));
    child<QAction>(*w, "mnuUndo")->trigger();
    EXPECT_FALSE(grid.isEditing());
    // Undo first writes "typed" as its own step and then takes that step back, leaving the empty
    // row. Redo brings the text back.
    EXPECT_EQ(entries(*w), QStringList{"Item-2||"});
    child<QAction>(*w, "mnuRedo")->trigger();
    EXPECT_EQ(entries(*w), QStringList{"Item-2|typed|"});
}

TEST_F(UndoTest, TheDeleteKeyEmptiesTheCurrentCellOnly) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"), QStringLiteral("1"));
    add(*w, QStringLiteral("b"), QStringLiteral("2"));
    GridView& grid = w->replacementTab().grid();
    grid.setFocus();
    // The whole row is selected, but Delete must act on the current cell alone.
    grid.selectRow(0);
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_Delete);
    // Only row 0's replace text "1" is emptied. The find text and the other row are untouched.
    EXPECT_EQ(rows(*w), (QStringList{"Item-1|a||Body", "Item-2|b|2|Body"}));
    EXPECT_FALSE(grid.isEditing());

    // A column that is not typed into keeps its text, and so does the row.
    grid.setCurrentIndex(grid.model()->index(1, 4));
    // Column 4 holds the places, which are ticked rather than typed, so Delete leaves them and the
    // row as they were.
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(rows(*w), (QStringList{"Item-1|a||Body", "Item-2|b|2|Body"}));
}

TEST_F(UndoTest, LoadingAProjectLeavesNothingToUndo) {
    auto w = openWindow();
    add(*w, QStringLiteral("saved"));
    dialogs.files.push_back(qpath("p.mfs"));
    ASSERT_TRUE(w->Save(true));
    add(*w, QStringLiteral("later"));
    ASSERT_TRUE(child<QAction>(*w, "mnuUndo")->isEnabled());
    // The scripted No answers the dialog OpenProject raises while the unsaved "later" row is held.
    dialogs.answers.push_back(Answer::No);
    w->OpenProject(qpath("p.mfs"));
    EXPECT_FALSE(child<QAction>(*w, "mnuUndo")->isEnabled());
    // An undo right after loading has nothing to act on, so the list stays exactly as loaded.
    undo(*w);
    EXPECT_EQ(entries(*w), QStringList{"Item-1|saved|"});

    add(*w, QStringLiteral("x"));
    // The same No answers the dialog New raises for the unsaved "x" row.
    dialogs.answers.push_back(Answer::No);
    w->mnuNew_Click();
    EXPECT_FALSE(child<QAction>(*w, "mnuUndo")->isEnabled());
}

TEST_F(UndoTest, AChangeOutsideTheListKeepsTheMarkWhenTheListIsUndone) {
    auto w = openWindow();
    w->setIsModified(false);
    add(*w, QStringLiteral("a"));
    // The backup option is not part of the undo history, so the two undos below take back only the
    // text and the row.
    child<QCheckBox>(*w, "chkBackUpMode")->click();
    undo(*w);
    undo(*w);
    EXPECT_TRUE(entries(*w).isEmpty());
    // The mark stays set because the option change remains after the list is back to empty.
    EXPECT_TRUE(w->IsModified()) << "the option is still changed";
}

TEST_F(UndoTest, TheEditMenuSitsAfterFileAndSpeaksTheLanguage) {
    // Set before the window is built, so the menus are created in German.
    gLanguageFile = "German.lng";
    auto w = openWindow();
    QStringList menus;
    for (QAction* a : w->menuBar()->actions()) menus << a->objectName();
    EXPECT_EQ(menus.mid(0, 3), (QStringList{"mnuFile", "mnuEdit", "menuOption"}));
    EXPECT_EQ(child<QAction>(*w, "mnuUndo")->text(), QStringLiteral("&Rückgängig"));
    EXPECT_EQ(child<QAction>(*w, "mnuRedo")->text(), QStringLiteral("&Wiederholen"));
    EXPECT_EQ(child<QAction>(*w, "mnuUndo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    EXPECT_EQ(child<QAction>(*w, "mnuRedo")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_FALSE(child<QAction>(*w, "mnuUndo")->isEnabled()) << "nothing done yet";

    // From another tab, the menu's Undo shows the list it changes.
    add(*w, QStringLiteral("a"));
    // Tab 2 is made current so that Undo has to bring the list's tab, index 0, to the front.
    child<QTabWidget>(*w, "SSTab1")->setCurrentIndex(2);
    child<QAction>(*w, "mnuUndo")->trigger();
    EXPECT_EQ(child<QTabWidget>(*w, "SSTab1")->currentIndex(), 0);
    // Only the typed "a" is undone. The row itself, with its key Item-1, stays.
    EXPECT_EQ(entries(*w), QStringList{"Item-1||"});
}

}  // namespace
}  // namespace tarnwick::gui::testing
