/*
 * Paints the grid's row marks from two row numbers that are set from outside, and gives each cell
 * editor an opaque white background so it stands apart from the marked row.
 */
#include "gui/mainwindow/RowMarkDelegate.h"

#include <QLineEdit>

namespace tarnwick::gui {

QWidget* RowMarkDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (editor) {
        // Auto-fill makes the editor paint its Window colour; without it, the grey row would show
        // through.
        editor->setAutoFillBackground(true);
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Window, Qt::white);
        editor->setPalette(palette);
    }
    return editor;
}

void RowMarkDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Both rows start at -1, which matches no row, so nothing is marked until a row is set.
    if (index.row() == mEditingRow) option->backgroundBrush = markColour();
    if (index.row() == mHoverRow) option->font.setUnderline(true);
}

}  // namespace tarnwick::gui
