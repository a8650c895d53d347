/*
 * Adapts QTableView to the search/replace grid. It installs a RowMarkDelegate that holds the hover
 * and editing rows, and it routes keys and focus so that Tab and Shift+Tab move between the Find
 * What and Replace With cells and out of the grid. The edit and closeEditor overrides keep the
 * delegate's editing row in step with the open editor, and closeEditor also picks the next cell to
 * edit. Moves that leave the grid end in focusToAdd, addRequested or a backwards focus change.
 */
#include "gui/mainwindow/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "gui/mainwindow/EntriesModel.h"

namespace tarnwick::gui {

GridView::GridView(QWidget* parent) : QTableView(parent), mMarks(new RowMarkDelegate(this)) {
    setItemDelegate(mMarks);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(DoubleClicked | AnyKeyPressed | EditKeyPressed);
    setTabKeyNavigation(true);  // Tab reaches keyPressEvent instead of moving the focus on
    setAlternatingRowColors(true);
    setMouseTracking(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's line height plus 8 pixels, e.g. 16 + 8 = 24.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);

    // Selection uses the delegate's mark colour in active and inactive windows alike, so selected
    // rows look the same after the window loses focus.
    QPalette p = palette();
    p.setColor(QPalette::AlternateBase, QColor(236, 239, 249));
    p.setColor(QPalette::Highlight, RowMarkDelegate::markColour());
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, RowMarkDelegate::markColour());
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(p);
}

bool GridView::startEditing(const QModelIndex& index) {
    // The editable flag comes from the model, so the model decides which columns accept an editor.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)) return false;
    setCurrentIndex(index);
    // This calls the edit override below, so the row is marked as editing too; AllEditTriggers
    // gets past the view's trigger check whatever setEditTriggers allowed.
    return edit(index, AllEditTriggers, nullptr);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    const bool backwards =
        event->key() == Qt::Key_Backtab || (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    // Checked before the empty-grid test, so Shift+Tab can always leave backwards, even with no
    // rows.
    if (backwards) {
        mMarks->setEditingRow(-1);
        viewport()->update();
        leaveBackwards();
        return;
    }
    // With no rows, any other key, letters included, moves the focus to Add instead of starting an
    // editor.
    if (!model() || model()->rowCount() == 0) {
        emit focusToAdd();
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A Tab pressed while a cell editor is open is handled by the delegate and arrives in
    // closeEditor; this branch only handles Tab on the bare grid.
    if (event->key() == Qt::Key_Tab) {
        mMarks->setEditingRow(-1);
        viewport()->update();
        emit focusToAdd();
        return;
    }
    // Rows go with the Delete button; the key empties the cell, as in a
    // spreadsheet, and the cell's old text is a step of the history.
    if (event->key() == Qt::Key_Delete && plain) {
        const QModelIndex current = currentIndex();
        // Read-only or already empty cells send nothing to the model, so no step reaches the
        // history.
        if ((current.flags() & Qt::ItemIsEditable) && !current.data(Qt::EditRole).toString().isEmpty())
            model()->setData(current, QString(), Qt::EditRole);
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::leaveBackwards() {
    // The view's own handling would walk the cells: the widget's moves the focus.
    QWidget::focusNextPrevChild(false);
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (!model() || model()->rowCount() == 0) {
        // Coming back from Add, an empty grid lets the focus pass on backwards.
        if (event->reason() == Qt::BacktabFocusReason)
            leaveBackwards();
        else
            emit focusToAdd();
        return;
    }
    // Focus always lands on the Find What cell of the current row, or of row 0 when no cell is
    // current; NoUpdate moves the cursor without changing the selection.
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    if (!current.isValid() || current.column() != EntriesModel::colFindWhat)
        selectionModel()->setCurrentIndex(model()->index(row, EntriesModel::colFindWhat),
                                          QItemSelectionModel::NoUpdate);
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    // The hover row is tracked only while no button is held, so dragging a selection does not move
    // the mark.
    if (event->buttons() == Qt::NoButton) setHoverRow(rowAt(event->position().toPoint().y()));
}

void GridView::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    setHoverRow(-1);
}

void GridView::setHoverRow(int row) {
    // Mouse moves arrive constantly, so the viewport is repainted only when the hover row actually
    // changes.
    if (row == mMarks->hoverRow()) return;
    mMarks->setHoverRow(row);
    viewport()->update();
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool started = QTableView::edit(index, trigger, event);
    // Qt also calls edit with NoEditTriggers to pass mouse events to the delegate; a true result
    // from such a call opens no editor, so only a real trigger marks the row.
    if (started && trigger != NoEditTriggers) {
        mMarks->setEditingRow(index.row());
        viewport()->update();
    }
    return started;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Read before the base class closes the editor, to know which cell was being edited.
    const QModelIndex at = currentIndex();
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const bool previous = hint == QAbstractItemDelegate::EditPreviousItem;
    // Next and previous hints become NoHint, so the base class does not move on by itself; the
    // branches below replace its cell-by-cell walk.
    QTableView::closeEditor(editor, next || previous ? QAbstractItemDelegate::NoHint : hint);
    mMarks->setEditingRow(-1);
    viewport()->update();
    if (!at.isValid() || !(next || previous)) return;

    const int lastRow = model()->rowCount() - 1;
    const bool onFind = at.column() == EntriesModel::colFindWhat;
    // Tab goes from Find What to the same row's Replace With, and from Replace With to the next
    // row's Find What; on the last row it asks for a new row. E.g. with 3 rows, lastRow is 2, so
    // Tab out of row 2's Replace With emits addRequested.
    if (next && onFind) {
        startEditing(at.siblingAtColumn(EntriesModel::colReplaceWith));
    } else if (next && at.row() < lastRow) {
        startEditing(model()->index(at.row() + 1, EntriesModel::colFindWhat));
    } else if (next) {
        emit addRequested();
    } else if (!onFind) {
        // Shift+Tab goes the other way: from Replace With back to Find What, from Find What to the
        // previous row's Replace With, and from row 0's Find What out of the grid.
        startEditing(at.siblingAtColumn(EntriesModel::colFindWhat));
    } else if (at.row() > 0) {
        startEditing(model()->index(at.row() - 1, EntriesModel::colReplaceWith));
    } else {
        leaveBackwards();
    }
}

}  // namespace tarnwick::gui
