// The Edit menu: undo and redo of the search/replace list.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"

namespace tarnwick::gui {

void frmMain::buildEditMenu() {
    // Between File and Option, where the desktop's programs have it.
    auto* edit = new QMenu(tr("&Edit"), menuBar());
    if (auto* option = menuBar()->findChild<QMenu*>(QStringLiteral("menuOption")))
        menuBar()->insertMenu(option->menuAction(), edit);
    else
        menuBar()->addMenu(edit);
    edit->setObjectName(QStringLiteral("mnuEdit"));
    edit->menuAction()->setObjectName(QStringLiteral("mnuEdit"));
    QUndoStack& stack = mReplacement->history().stack();
    // The stack's own actions would name each step in English: these take
    // their captions from the language file.
    auto* undo = edit->addAction(tr("&Undo"));
    undo->setObjectName(QStringLiteral("mnuUndo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    auto* redo = edit->addAction(tr("&Redo"));
    redo->setObjectName(QStringLiteral("mnuRedo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    undo->setEnabled(stack.canUndo());
    redo->setEnabled(stack.canRedo());
    connect(&stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    connect(undo, &QAction::triggered, this, [this, &stack] {
        showListForHistory();
        stack.undo();
    });
    connect(redo, &QAction::triggered, this, [this, &stack] {
        showListForHistory();
        stack.redo();
    });
}

void frmMain::showListForHistory() {
    // The step shows where it happens; a cell editor left open writes its
    // text first, as a step of its own, rather than over the restored row.
    mTabs->setCurrentWidget(mReplacement);
    GridView& grid = mReplacement->grid();
    if (grid.isEditing()) grid.setFocus();
}

}  // namespace tarnwick::gui
