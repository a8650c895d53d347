// The frame: status-bar hints, the toolbar and the menus' shortcuts.
#include <QLabel>
#include <QToolBar>

#include "WindowFixture.h"
#include "gui/mainwindow/GridView.h"

namespace tarnwick::gui::testing {
namespace {

class FrameTest : public WindowFixture {};

TEST_F(FrameTest, TheStatusBarShowsTheHintUnderThePointerAndClearsOverAFrame) {
    auto w = openWindow();
    auto* panel = child<QLabel>(*w, "StatusBar1Panel1");
    // An Enter event sent straight to a control is enough to change the hint; no real pointer
    // moves.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(child<QWidget>(*w, "cmdAdd"), &enter);
    EXPECT_EQ(panel->text(), QStringLiteral("Add a new row to the search/replace list"));
    // A control without a hint leaves the last hint in place instead of clearing it.
    QApplication::sendEvent(child<QWidget>(*w, "CboSearchType"), &enter);
    EXPECT_EQ(panel->text(), QStringLiteral("Add a new row to the search/replace list")) << "not a hinted control";
    // A move at (2,2) inside fraReplacement clears the panel.
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(child<QWidget>(*w, "fraReplacement"), &move);
    EXPECT_EQ(panel->text(), QString());
}

TEST_F(FrameTest, ToolbarAndMenusCarryTheirCommandsAndShortcuts) {
    auto w = openWindow();
    auto* toolbar = child<QToolBar>(*w, "tblTarnwick");
    QStringList tips;
    // Separators carry no command, so they are skipped, and the tips come out in toolbar order.
    for (QAction* a : toolbar->actions())
        if (!a->isSeparator()) tips << a->toolTip();
    EXPECT_EQ(tips, (QStringList{QStringLiteral("Open a project"), QStringLiteral("Save the project"),
                                 QStringLiteral("Help")}));
    // The first action carries an icon, not only text.
    EXPECT_FALSE(toolbar->actions().at(0)->icon().isNull());
    // Ctrl+A is the desktop's Select All; Save As has the desktop's key only.
    EXPECT_EQ(child<QAction>(*w, "menuSaveAs")->shortcuts(),
              QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+Shift+S"))});
    // Exit answers to both keys; contains is used so their order in the list does not matter.
    EXPECT_TRUE(child<QAction>(*w, "mnuExit")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+E"))));
    EXPECT_TRUE(child<QAction>(*w, "mnuExit")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Q"))));
    EXPECT_EQ(child<QAction>(*w, "mnuOpen")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST_F(FrameTest, TheGridGrowsWithTheWindowWhileTheSideControlsKeepTheirSize) {
    auto w = openWindow();
    QWidget* grid = child<QWidget>(*w, "vsflex");
    QWidget* lookIn = child<QWidget>(*w, "cboLookIn");
    // The smallest window must hold the layout's own minimum height, or resizing to it would
    // squeeze the controls.
    EXPECT_LE(w->minimumSizeHint().height(), w->minimumHeight()) << "everything fits the smallest window";
    w->resize(w->minimumSize());
    // processEvents lets the layout apply the resize before any size is read.
    QApplication::processEvents();
    const QSize smallGrid = grid->size(), smallList = lookIn->size();
    // smallGap is the distance from the bottom of cboLookIn to the bottom of the window, measured
    // in window coordinates through mapTo.
    const int smallGap = w->height() - lookIn->mapTo(w.get(), QPoint(0, lookIn->height())).y();
    // All 300 by 200 of extra space must go to the grid: a grid of W by H becomes W+300 by H+200,
    // while cboLookIn keeps its size and its gap to the bottom.
    w->resize(w->minimumSize() + QSize(300, 200));
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), smallGrid.width() + 300);
    EXPECT_EQ(grid->height(), smallGrid.height() + 200);
    EXPECT_EQ(lookIn->size(), smallList);
    EXPECT_EQ(w->height() - lookIn->mapTo(w.get(), QPoint(0, lookIn->height())).y(), smallGap)
        << "the side controls stay at the bottom";
}

TEST_F(FrameTest, TheSmallestWindowShowsFiveRowsOfTheGrid) {
    auto w = openWindow();
    // Seven rows are more than five, so the count below is limited by the view and not by the
    // data.
    for (int i = 0; i < 7; ++i) add(*w, QString::number(i));
    w->resize(w->minimumSize());
    QApplication::processEvents();
    ASSERT_EQ(w->size(), w->minimumSize());
    GridView& grid = w->replacementTab().grid();
    grid.scrollToTop();
    int whole = 0;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        if (grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(row, 1)))) ++whole;
    EXPECT_GE(whole, 5);
}

// The window starts with the size, place and maximised state it was closed with.
TEST_F(FrameTest, TheWindowStartsAsItWasLeft) {
    {
        // Each frmMain shares the fixture's settings, so what one window leaves on close is what
        // the next one reads in showAsLeft.
        frmMain first(dialogs, settings);
        first.showAsLeft();
        EXPECT_TRUE(first.isMaximized()) << "nothing stored: the first start fills the screen";
        // showNormal comes first, so the geometry set next is the normal one.
        first.showNormal();
        first.setGeometry(QRect(40, 60, 820, 640));
        QApplication::processEvents();
        ASSERT_TRUE(first.close());
    }
    const QRect left(40, 60, 820, 640);
    {
        frmMain second(dialogs, settings);
        second.showAsLeft();
        QApplication::processEvents();
        EXPECT_FALSE(second.isMaximized());
        EXPECT_EQ(second.geometry(), left);
        // This closes while maximised; the third window must get back both the maximised state and
        // the earlier normal geometry.
        second.showMaximized();
        QApplication::processEvents();
        ASSERT_TRUE(second.close());
    }
    frmMain third(dialogs, settings);
    third.showAsLeft();
    QApplication::processEvents();
    EXPECT_TRUE(third.isMaximized());
    third.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(third.geometry(), left) << "and goes back to the size it had before";
    third.close();
}

}  // namespace
}  // namespace tarnwick::gui::testing
