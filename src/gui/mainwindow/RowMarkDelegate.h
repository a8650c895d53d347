#pragma once
// The grid's row marks: the row being edited light grey (its edited cell
// white, which is the editor's own background) and the row under the pointer
// underlined. Selected rows take the light grey from the view's palette.
#include <QStyledItemDelegate>

namespace tarnwick::gui {

class RowMarkDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QColor markColour() { return {224, 224, 224}; }

    void setHoverRow(int row) { mHoverRow = row; }
    int hoverRow() const { return mHoverRow; }
    void setEditingRow(int row) { mEditingRow = row; }
    int editingRow() const { return mEditingRow; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int mHoverRow = -1;
    int mEditingRow = -1;
};

}  // namespace tarnwick::gui
