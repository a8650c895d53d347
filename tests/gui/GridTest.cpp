// The grid vsflex and its side controls.
#include <QTest>
#include <QTimer>

#include "WindowFixture.h"
#include "gui/mainwindow/GridColumns.h"
#include "gui/mainwindow/GridView.h"
#include "project/ProjectFile.h"

namespace tarnwick::gui::testing {
namespace {

class GridTest : public WindowFixture {};

// cboLookIn is a QListWidget whose items carry check states; the tests use item 0 for Body, 1 for
// Header and 2 for Footer.
QListWidget* lookIn(frmMain& w) {
    return w.findChild<QListWidget*>(QStringLiteral("cboLookIn"));
}

// A first start (no defaults file) is usable at once.
TEST_F(GridTest, FreshWindowTakesTheListFromTheGridAndANewRowSearchesTheBody) {
    auto w = openWindow();
    // The title gains " *" once the project is changed, as a later test shows.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled - Marrowfin for Word"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_TRUE(child<QWidget>(*w, "vsflex")->isEnabled());
    for (const char* name : {"cmdAdd", "cmdDelete", "cboLookIn", "CboSearchType", "chkMatchCase", "chkFirstOnly"})
        EXPECT_TRUE(child<QWidget>(*w, name)->isEnabled()) << name;
    // The grid is the source at the first start, so the list-file box and its button are off.
    EXPECT_FALSE(child<QWidget>(*w, "txtLoadsearch")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "btnFileName")->isEnabled());
    // The height grows past 532 where the grid needs it for five rows.
    EXPECT_EQ(w->minimumWidth(), 682);
    EXPECT_GE(w->minimumHeight(), 532);
    // No message appears at a first start.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(w->IsModified());

    // Column 4 shows Body because Body is ticked at the first start.
    add(*w, QStringLiteral("first"));
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("Body"));
    const Entry* e = w->app().Items().Item(u"Item-1");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->Body);
    EXPECT_FALSE(e->Header || e->Footer || e->BuiltinProperties);
}

TEST_F(GridTest, ChoosingAListFileDisablesTheGridAndMarksTheProject) {
    auto w = openWindow();
    // optLoad(0) makes a list file the source of the rows.
    child<QAbstractButton>(*w, "optLoad(0)")->click();
    EXPECT_FALSE(child<QWidget>(*w, "vsflex")->isEnabled());
    for (const char* name : {"cmdAdd", "cmdDelete", "cboLookIn", "CboSearchType", "chkMatchCase", "chkFirstOnly"})
        EXPECT_FALSE(child<QWidget>(*w, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QWidget>(*w, "txtLoadsearch")->isEnabled());
    EXPECT_TRUE(child<QWidget>(*w, "btnFileName")->isEnabled());
    EXPECT_TRUE(w->IsModified());
}

TEST_F(GridTest, ChoosingTheGridEnablesItsControlsAndMarksTheProject) {
    auto w = openWindow();
    child<QAbstractButton>(*w, "optLoad(0)")->click();
    // The mark is cleared, so it must come from switching back alone.
    w->setIsModified(false);
    child<QAbstractButton>(*w, "optLoad(1)")->click();
    EXPECT_TRUE(child<QWidget>(*w, "vsflex")->isEnabled());
    EXPECT_TRUE(child<QWidget>(*w, "cmdAdd")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "txtLoadsearch")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "btnFileName")->isEnabled());
    EXPECT_TRUE(w->IsModified());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Untitled * - Marrowfin for Word"));
}

TEST_F(GridTest, AddTakesTheSideControlsAndNumbersFromOne) {
    auto w = openWindow();
    child<QAbstractButton>(*w, "optLoad(1)")->click();
    // Index 1 is shown as "Use Wildcards" in column 3.
    child<QComboBox>(*w, "CboSearchType")->setCurrentIndex(1);
    lookIn(*w)->item(0)->setCheckState(Qt::Checked);  // Body
    lookIn(*w)->item(2)->setCheckState(Qt::Checked);  // Footer
    child<QCheckBox>(*w, "chkMatchCase")->click();
    child<QCheckBox>(*w, "chkFieldCodes")->click();
    // add with no text leaves column 1 empty.
    add(*w);

    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_EQ(key(*w, 0), QStringLiteral("Item-1"));
    // Column 0 numbers rows from 1, apart from the key.
    EXPECT_EQ(cell(*w, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(*w, 0, 1), QString());
    EXPECT_EQ(cell(*w, 0, 3), QStringLiteral("Use Wildcards"));
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("Body,Footer"));
    // Column 5 joins the tags of the ticked option boxes with commas, here match case and then
    // field codes.
    EXPECT_EQ(cell(*w, 0, 5), QStringLiteral("Match Case,Inside Field  Codes"));
    const Entry* e = w->app().Items().Item(u"Item-1");
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->Body && e->Footer && e->MatchCase && e->InsideFildCode);
    EXPECT_FALSE(e->Header || e->InsideSubDocuments || e->InlineShapestextBoxes || e->FindWholeWordOnly);
    EXPECT_TRUE(w->IsModified());
}

// Each side control alone gives a new row its own flag and no other, whatever
// order the column tables list the flags in.
TEST_F(GridTest, EachSideControlAloneSetsItsOwnFlagInANewRow) {
    auto w = openWindow();
    // This collects every set flag across the place items, the option boxes and two more flags
    // listed by hand, so a stray flag anywhere shows up.
    auto flagsOn = [](const Entry& e) {
        std::vector<bool Entry::*> on;
        for (const auto& item : kLookInItems)
            if (e.*item.flag) on.push_back(item.flag);
        for (const auto& box : kOptionBoxes)
            if (e.*box.flag) on.push_back(box.flag);
        for (bool Entry::*offered : {&Entry::InsideSubDocuments, &Entry::InlineShapestextBoxes})
            if (e.*offered) on.push_back(offered);
        return on;
    };
    // Adds a row and checks that its only set flag is the expected one and that the given column
    // shows the expected text. The entry is found by position Count(), and its grid row is
    // Count()-1.
    auto newRowWith = [&](const char* control, bool Entry::*flag, int column, const char* text) {
        add(*w);
        const Entry* e = w->app().Items().Item(w->app().Items().Count());
        ASSERT_TRUE(e) << control;
        // Comparing whole vectors makes an extra flag fail, not only a missing one.
        EXPECT_EQ(flagsOn(*e), std::vector<bool Entry::*>{flag}) << control;
        EXPECT_EQ(cell(*w, w->app().Items().Count() - 1, column), QLatin1String(text)) << control;
    };
    for (size_t i = 0; i < kLookInItems.size(); ++i) {
        QListWidgetItem* item = lookIn(*w)->item(static_cast<int>(i));
        item->setCheckState(Qt::Checked);
        newRowWith(kLookInItems[i].text, kLookInItems[i].flag, 4, kLookInItems[i].text);
        // Body is already ticked at the first start, so unticking after each case leaves nothing
        // ticked for every later case.
        item->setCheckState(Qt::Unchecked);
    }
    for (const OptionBox& box : kOptionBoxes) {
        auto* control = child<QCheckBox>(*w, box.control);
        control->setChecked(true);
        newRowWith(box.control, box.flag, 5, box.tag);
        control->setChecked(false);
    }
    // One row was added per case.
    EXPECT_EQ(w->app().Items().Count(), static_cast<int32_t>(kLookInItems.size() + kOptionBoxes.size()));
}

TEST_F(GridTest, NothingCheckedGivesEmptyPlaceAndOptionTexts) {
    auto w = openWindow();
    lookIn(*w)->item(0)->setCheckState(Qt::Unchecked);  // Body, ticked at first start
    add(*w);
    EXPECT_EQ(cell(*w, 0, 4), QString());
    EXPECT_EQ(cell(*w, 0, 5), QString());
}

TEST_F(GridTest, AddAfterLoadingThreeRowsUsesNumberFive) {
    {
        auto w = openWindow();
        for (const char* find : {"a", "b", "c"}) add(*w, QLatin1String(find));
        ASSERT_TRUE(w->SaveProject(qpath("three.mfs")));
    }
    auto w = openWindow(qpath("three.mfs"));
    ASSERT_EQ(w->replacementTab().model().rowCount(), 3);
    EXPECT_EQ(key(*w, 2), QStringLiteral("Item-3"));
    // The key and the shown number are counted apart: the new row gets key Item-5 while column 0
    // shows 4.
    add(*w);
    EXPECT_EQ(key(*w, 3), QStringLiteral("Item-5"));
    EXPECT_EQ(cell(*w, 3, 0), QStringLiteral("4"));
}

TEST_F(GridTest, DeleteRenumbersAndNeverReusesAKey) {
    auto w = openWindow();
    for (const char* find : {"a", "b", "c"}) add(*w, QLatin1String(find));
    GridView& grid = w->replacementTab().grid();
    grid.selectRow(1);
    // This deletes row 1, "b", through the handler directly.
    w->replacementTab().cmdDelete_Click();

    ASSERT_EQ(w->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*w, 0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(*w, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(*w, 1, 1), QStringLiteral("c"));
    // "c" keeps its key Item-3 while its number drops from 3 to 2.
    EXPECT_EQ(key(*w, 1), QStringLiteral("Item-3"));
    EXPECT_EQ(w->app().Items().Count(), 2);
    add(*w);
    // The new key is Item-4, not the freed Item-2.
    EXPECT_EQ(key(*w, 2), QStringLiteral("Item-4"));
}

TEST_F(GridTest, DeleteButtonRemovesTheSelectedRowsAndNoSelectionRemovesNothing) {
    auto w = openWindow();
    for (const char* find : {"a", "b", "c"}) add(*w, QLatin1String(find));
    GridView& grid = w->replacementTab().grid();
    grid.setFocus();
    grid.clearSelection();
    // With focus on the grid and no row selected, delete removes nothing.
    w->replacementTab().cmdDelete_Click();
    EXPECT_EQ(w->replacementTab().model().rowCount(), 3);

    grid.selectRow(0);
    // Row 2 joins row 0 in the selection, so two separate rows go and only "b" is left.
    grid.selectionModel()->select(grid.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    child<QAbstractButton>(*w, "cmdDelete")->click();
    ASSERT_EQ(w->replacementTab().model().rowCount(), 1);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("b"));
}

TEST_F(GridTest, TabFromTheLastReplacementAddsARowAndEditsOn) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"));
    GridView& grid = w->replacementTab().grid();
    ASSERT_TRUE(grid.startEditing(grid.model()->index(0, 1)));
    QWidget* cellEditor = editor(*w);
    ASSERT_TRUE(cellEditor);
    // Tab moves the editor one column right, from 1 to 2.
    QTest::keyClick(cellEditor, Qt::Key_Tab);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(0, 2));

    cellEditor = editor(*w);
    ASSERT_TRUE(cellEditor);
    QTest::keyClicks(cellEditor, QStringLiteral("x"));
    // Tab from column 2 of the last row commits "x", adds a row and goes on in column 1 of it.
    QTest::keyClick(cellEditor, Qt::Key_Tab);
    EXPECT_EQ(cell(*w, 0, 2), QStringLiteral("x"));
    ASSERT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.currentIndex(), grid.model()->index(1, 1));
    EXPECT_TRUE(grid.isEditing()) << "editing goes on in the new row";
}

TEST_F(GridTest, KeysStartTheEditorInTheTextColumnsOnly) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"));
    GridView& grid = w->replacementTab().grid();
    grid.setFocus();
    // A typed key must not open an editor in the number, type, place or option columns.
    for (int column : {0, 3, 4, 5}) {
        grid.setCurrentIndex(grid.model()->index(0, column));
        QTest::keyClick(&grid, Qt::Key_Z);
        EXPECT_FALSE(grid.isEditing()) << "column " << column;
    }
    // Column 2 is the text column tried here.
    grid.setCurrentIndex(grid.model()->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_Z);
    EXPECT_TRUE(grid.isEditing());
    ASSERT_TRUE(editor(*w));
    QTest::keyClick(editor(*w), Qt::Key_Return);
    QApplication::processEvents();  // the commit on Return is queued
    // The key that opened the editor becomes its text, in lower case since no Shift was sent.
    EXPECT_EQ(cell(*w, 0, 2), QStringLiteral("z"));
}

TEST_F(GridTest, TheEditedRowAndTheRowUnderThePointerAreMarked) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"));
    add(*w, QStringLiteral("b"));
    GridView& grid = w->replacementTab().grid();
    // The value -1 means no row is marked.
    EXPECT_EQ(grid.marks().editingRow(), -1);
    ASSERT_TRUE(grid.startEditing(grid.model()->index(1, 2)));
    EXPECT_EQ(grid.marks().editingRow(), 1);
    // Escape ends editing and clears the mark.
    QTest::keyClick(editor(*w), Qt::Key_Escape);
    EXPECT_EQ(grid.marks().editingRow(), -1);

    const QRect second = grid.visualRect(grid.model()->index(1, 1));
    // The move goes to the centre of row 1's column-1 cell, in viewport coordinates together with
    // its global point.
    QMouseEvent move(QEvent::MouseMove, QPointF(second.center()), grid.viewport()->mapToGlobal(second.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid.viewport(), &move);
    EXPECT_EQ(grid.marks().hoverRow(), 1);
    QEvent leave(QEvent::Leave);
    // Leave is sent to the grid itself, not its viewport.
    QApplication::sendEvent(&grid, &leave);
    EXPECT_EQ(grid.marks().hoverRow(), -1);
}

TEST_F(GridTest, TabOnTheGridMovesTheFocusToAdd) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"));
    GridView& grid = w->replacementTab().grid();
    grid.setFocus();
    // processEvents lets the focus change land before the key.
    QApplication::processEvents();
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), child<QWidget>(*w, "cmdAdd"));
}

TEST_F(GridTest, SideControlsEditTheCurrentRowOnly) {
    auto w = openWindow();
    add(*w, QStringLiteral("a"));
    add(*w, QStringLiteral("b"));
    GridView& grid = w->replacementTab().grid();
    // Row 0 is current, so the side controls below act on it.
    grid.setCurrentIndex(grid.model()->index(0, 1));
    lookIn(*w)->item(1)->setCheckState(Qt::Checked);  // Header
    child<QCheckBox>(*w, "chkWholeWord")->click();
    // Index 2 is "Sound Like".
    child<QComboBox>(*w, "CboSearchType")->setCurrentIndex(2);

    const Entry* first = w->app().Items().Item(u"Item-1");
    const Entry* second = w->app().Items().Item(u"Item-2");
    EXPECT_TRUE(first->Header && first->FindWholeWordOnly);
    EXPECT_EQ(first->SearchType, u"Sound Like");
    EXPECT_FALSE(second->Header || second->FindWholeWordOnly);
    EXPECT_EQ(second->SearchType, u"Normal Search");
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("Body,Header"));
    EXPECT_EQ(cell(*w, 1, 4), QStringLiteral("Body"));

    // Moving between rows shows each row and changes none.
    grid.setCurrentIndex(grid.model()->index(1, 1));
    EXPECT_EQ(lookIn(*w)->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(child<QCheckBox>(*w, "chkWholeWord")->isChecked());
    EXPECT_EQ(child<QComboBox>(*w, "CboSearchType")->currentText(), QStringLiteral("Normal Search"));
    grid.setCurrentIndex(grid.model()->index(0, 1));
    EXPECT_TRUE(first->Header && first->FindWholeWordOnly);
    EXPECT_FALSE(second->Header);
}

TEST_F(GridTest, AnUnknownSearchTypeIsKeptButNotShown) {
    {
        Application app;
        // The key is Item-1 and the search type "Regex" is not one of the box's items.
        app.Items().Add(u"x", u"y", u"Regex", false, false, false, false, true, false, false, false, false, false,
                        false, false, false, false, false, u"Item-1");
        // IsGrid makes the loaded rows show in the grid.
        app.CurrentProject().IsGrid = true;
        ASSERT_TRUE(SaveProjectFile(path("odd.mfs"), app));
    }
    auto w = openWindow();
    // The box is moved to index 3 first, so the test can see that loading an unknown type leaves
    // it where it was.
    child<QComboBox>(*w, "CboSearchType")->setCurrentIndex(3);
    w->OpenProject(qpath("odd.mfs"));
    EXPECT_EQ(cell(*w, 0, 3), QString());
    EXPECT_EQ(child<QComboBox>(*w, "CboSearchType")->currentText(), QStringLiteral("Find All Word Form"));
    // The entry keeps the unknown text as it was loaded.
    EXPECT_EQ(w->app().Items().Item(u"Item-1")->SearchType, u"Regex");
}

TEST_F(GridTest, TickingAnOptionWithAnEmptyGridMarksTheProject) {
    auto w = openWindow();
    child<QAbstractButton>(*w, "optLoad(1)")->click();
    // The mark is cleared, so the option box alone must set it even with no row to change.
    w->setIsModified(false);
    child<QCheckBox>(*w, "chkFirstOnly")->click();
    EXPECT_TRUE(w->IsModified());
}

}  // namespace
}  // namespace tarnwick::gui::testing
