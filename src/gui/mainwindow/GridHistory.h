#pragma once
// Undo and redo of the search/replace list. Every change to the list's rows
// (a typed cell, a side control, rows added, deleted or imported) is one step
// on the stack, so that a step put back finds the list exactly as it left it.
#include <QObject>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"

namespace tarnwick::gui {

// A copy of rows outside the list, in list order.
using RowCopies = std::vector<std::shared_ptr<const Entry>>;

class GridHistory : public QObject {
    Q_OBJECT
public:
    // counter: the key counter of the rows; it never goes back, so a key
    // given once is not given again after an undo.
    GridHistory(Application& app, int32_t& counter, QObject* parent = nullptr);

    QUndoStack& stack() { return mStack; }

    // Changes the row filed under key as one step; no step when nothing changed
    // or there is no such row. True when the row changed.
    bool changeRow(const std::u16string& key, const std::function<void(Entry&)>& change);
    // Runs change, which may add, remove or replace rows and answers whether
    // it changed anything; one step when it did.
    bool changeList(const std::function<bool()>& change);
    // A new or loaded project starts with nothing to undo.
    void forget();

signals:
    // Undo or redo changed the row filed under key.
    void rowRestored(const std::u16string& key);
    // Undo or redo replaced the whole list; the grid shows it anew.
    void listRestored();

private:
    class RowStep;
    class ListStep;
    RowCopies copyList() const;
    void restoreList(const RowCopies& rows, int32_t counter);
    void restoreRow(const Entry& values);

    Application& mApp;
    int32_t& mCounter;
    QUndoStack mStack;
};

}  // namespace tarnwick::gui
