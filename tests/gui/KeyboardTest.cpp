// The desktop's keys in the main window: Select All, Save As, closing,
// leaving the grid backwards, Escape in the language dialog.
#include <QDialog>

#include "WindowFixture.h"
#include "gui/mainwindow/GridView.h"

namespace tarnwick::gui::testing {
namespace {

// Keyboard tests need nothing beyond the window fixture.
class KeyboardTest : public WindowFixture {};

TEST_F(KeyboardTest, CtrlASelectsEveryRowOfTheGridAndTheTextOfABoxInsteadOfSavingAs) {
    auto w = openWindow();
    for (const char* find : {"a", "b", "c"}) add(*w, QLatin1String(find));
    GridView& grid = w->replacementTab().grid();
    // One row is selected first, so the check on three selected rows shows that Ctrl+A extended
    // the selection.
    grid.setFocus();
    grid.selectRow(1);
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid.selectionModel()->selectedRows().size(), 3);
    // Ctrl+A must not start an edit in the focused grid.
    EXPECT_FALSE(grid.isEditing());

    auto* folder = child<QLineEdit>(*w, "txtStartFolder");
    // Tab 1 holds txtStartFolder; it has to be in front before the box can take focus.
    child<QTabWidget>(*w, "SSTab1")->setCurrentIndex(1);
    folder->setText(QStringLiteral("/some/folder/"));
    folder->setFocus();
    // Clearing the selection first means the full selected text can only come from Ctrl+A.
    folder->deselect();
    QTest::keyClick(folder, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(folder->selectedText(), QStringLiteral("/some/folder/"));
    // An empty fileTitles shows that no save dialog was asked for.
    EXPECT_TRUE(dialogs.fileTitles.empty()) << "Ctrl+A asked for a file to save as";
}

TEST_F(KeyboardTest, SaveAsIsCtrlShiftS) {
    auto w = openWindow();
    EXPECT_EQ(child<QAction>(*w, "menuSaveAs")->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+S"))});
    QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // Exactly one file dialog is recorded, with the Save As title.
    ASSERT_EQ(dialogs.fileTitles.size(), 1u);
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Save As Marrowfin-Word File"));
}

TEST_F(KeyboardTest, CtrlWClosesTheWindowThroughTheCloseRequest) {
    auto w = openWindow();
    add(*w, QStringLiteral("unsaved"));
    // The queued answer is taken by the first question asked. numbers() lists the message numbers
    // shown, and 1004 is the only one expected.
    dialogs.answers.push_back(Answer::Cancel);
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004}) << "the unsaved-changes question";
    EXPECT_TRUE(w->isVisible()) << "Cancel keeps the window";

    // Answering No discards the changes, and the window closes.
    dialogs.answers.push_back(Answer::No);
    QTest::keyClick(w.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(KeyboardTest, EscapeClosesTheLanguageDialog) {
    auto w = openWindow();
    bool shown = false;
    // Replaces running the dialog modally: it shows the dialog so it can take the key, presses
    // Escape, and hands back the dialog's result.
    dialogs.onDialog = [&](QDialog& dialog) {
        dialog.show();
        shown = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    };
    w->mnuChangeLanguage_Click();
    // `shown` proves that the hook ran and that the dialog was visible before Escape.
    EXPECT_TRUE(shown);
}

// Before the grid, in the order of the tab chain, come the list source options.
TEST_F(KeyboardTest, ShiftTabLeavesTheGridBackwards) {
    auto w = openWindow();
    QWidget* sources = child<QWidget>(*w, "pnlLoadOptions");
    // True when focus has landed anywhere inside the list source options panel.
    auto wentBack = [&] { return sources->isAncestorOf(QApplication::focusWidget()); };
    GridView& grid = w->replacementTab().grid();
    // This local `add` shadows the fixture's helper, which is why the helper is called as
    // WindowFixture::add below.
    auto* add = child<QWidget>(*w, "cmdAdd");

    add->setFocus();
    QTest::keyClick(add, Qt::Key_Backtab);
    EXPECT_TRUE(wentBack()) << "an empty grid lets the focus pass";

    WindowFixture::add(*w, QStringLiteral("a"));
    WindowFixture::add(*w, QStringLiteral("b"));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Backtab);
    EXPECT_TRUE(wentBack()) << "from the grid";

    // From row 1, column 1, one Backtab moves to row 0, column 2. Two more walk back to the first
    // cell and then out, which ends the edit.
    ASSERT_TRUE(grid.startEditing(grid.model()->index(1, 1)));
    QTest::keyClick(editor(*w), Qt::Key_Backtab);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 2)) << "inside the rows it walks the cells";
    ASSERT_TRUE(editor(*w));
    QTest::keyClick(editor(*w), Qt::Key_Backtab);
    ASSERT_TRUE(editor(*w));
    QTest::keyClick(editor(*w), Qt::Key_Backtab);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_TRUE(wentBack()) << "from the first cell's editor";

    // A forward Tab returns focus to the grid itself, not to a cell editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &grid) << "Tab comes back";
}

}  // namespace
}  // namespace tarnwick::gui::testing
