#pragma once
// The search/replace grid vsflex: whole-row selection, editing started only
// by the program's own triggers (double click, a key press, Add) and only in
// the two text columns, Tab walking from text to text and adding a row after
// the last one, Shift+Tab leaving backwards, Delete emptying the current cell.
#include <QTableView>

#include "gui/mainwindow/RowMarkDelegate.h"

namespace tarnwick::gui {

class GridView : public QTableView {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    RowMarkDelegate& marks() { return *mMarks; }
    // Starts the editor on a text cell; false for any other cell.
    bool startEditing(const QModelIndex& index);
    bool isEditing() const { return state() == EditingState; }

signals:
    // Tab from the last row's replacement: a new row, then edit on.
    void addRequested();
    // Keys that leave the grid hand the focus to the Add button.
    void focusToAdd();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void setHoverRow(int row);
    // Hands the focus to the control before the grid.
    void leaveBackwards();

    RowMarkDelegate* mMarks;
};

}  // namespace tarnwick::gui
