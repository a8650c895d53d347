/*
 * Puts each change to the search/replace list on a QUndoStack as a command that holds shared
 * copies of the rows taken before and after the change. changeRow and changeList run the caller's
 * change themselves, compare the copies field by field, and push a step only when something
 * differs. A step's undo and redo write its copies back through restoreRow or restoreList, which
 * then emit rowRestored or listRestored. The key counter is held by reference; list steps record
 * it, but restoring never lowers it.
 */
#include "gui/mainwindow/GridHistory.h"

#include <QUndoCommand>
#include <algorithm>
#include <tuple>

namespace tarnwick::gui {
namespace {

// Enough steps for a working session; each list step holds two copies of the list.
constexpr int kStepLimit = 200;

// Key is set explicitly after copyFieldsFrom; the copy lives behind a shared pointer to const, so
// a step's copies stay fixed while the live row goes on changing.
std::shared_ptr<const Entry> copyOf(const Entry& entry) {
    auto copy = std::make_shared<Entry>();
    copy->copyFieldsFrom(entry);
    copy->Key = entry.Key;
    return copy;
}

// A tuple of references to every compared field, so one == on two tuples is true only when each
// listed field matches.
auto fieldsOf(const Entry& e) {
    return std::tie(e.Key, e.FindWhat, e.ReplaceWith, e.SearchType, e.MatchCase, e.FindWholeWordOnly, e.InsideFildCode,
                    e.ReplaceFirstOnly, e.Body, e.Header, e.Footer, e.InsideHyperlinkAddresses, e.InsideSubDocuments,
                    e.ShapeTextBoxes, e.InlineShapestextBoxes, e.BuiltinProperties, e.CustomProperties, e.BookmarksName,
                    e.DropdownChoices);
}

bool sameFields(const Entry& a, const Entry& b) {
    return fieldsOf(a) == fieldsOf(b);
}

// True only for lists of the same length whose rows match pair by pair at the same position, so
// rows that were only reordered still count as a change.
bool sameLists(const RowCopies& a, const RowCopies& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& x, const auto& y) { return sameFields(*x, *y); });
}

}  // namespace

// The values of one row before and after a change. The change itself has
// been made when the step is pushed, so its first redo does nothing.
class GridHistory::RowStep : public QUndoCommand {
public:
    RowStep(GridHistory& history, std::shared_ptr<const Entry> before, std::shared_ptr<const Entry> after)
        : mHistory(history), mBefore(std::move(before)), mAfter(std::move(after)) {}
    void undo() override { mHistory.restoreRow(*mBefore); }
    // QUndoStack::push calls redo at once, when the change is already in place; only later redos
    // write the after copy back.
    void redo() override {
        if (mDone) mHistory.restoreRow(*mAfter);
        mDone = true;
    }

private:
    GridHistory& mHistory;
    std::shared_ptr<const Entry> mBefore, mAfter;
    bool mDone = false;
};

// The whole list, and the key counter, before and after a change.
class GridHistory::ListStep : public QUndoCommand {
public:
    ListStep(GridHistory& history, RowCopies before, int32_t counterBefore, RowCopies after, int32_t counterAfter)
        : mHistory(history),
          mBefore(std::move(before)),
          mAfter(std::move(after)),
          mCounterBefore(counterBefore),
          mCounterAfter(counterAfter) {}
    void undo() override { mHistory.restoreList(mBefore, mCounterBefore); }
    void redo() override {
        if (mDone) mHistory.restoreList(mAfter, mCounterAfter);
        mDone = true;
    }

private:
    GridHistory& mHistory;
    RowCopies mBefore, mAfter;
    int32_t mCounterBefore, mCounterAfter;
    bool mDone = false;
};

GridHistory::GridHistory(Application& app, int32_t& counter, QObject* parent)
    : QObject(parent), mApp(app), mCounter(counter) {
    mStack.setUndoLimit(kStepLimit);
}

bool GridHistory::changeRow(const std::u16string& key, const std::function<void(Entry&)>& change) {
    Entry* entry = mApp.Items().Item(key);
    if (!entry) return false;
    auto before = copyOf(*entry);
    change(*entry);
    auto after = copyOf(*entry);
    // A change that leaves every field as it was, such as retyping the same text, pushes no step
    // and returns false.
    if (sameFields(*before, *after)) return false;
    mStack.push(new RowStep(*this, std::move(before), std::move(after)));
    return true;
}

bool GridHistory::changeList(const std::function<bool()>& change) {
    RowCopies before = copyList();
    const int32_t counterBefore = mCounter;
    // When change answers false, the before copy is dropped and no step is pushed, even if rows
    // were touched.
    if (!change()) return false;
    RowCopies after = copyList();
    if (sameLists(before, after)) return false;
    mStack.push(new ListStep(*this, std::move(before), counterBefore, std::move(after), mCounter));
    return true;
}

void GridHistory::forget() {
    mStack.clear();
}

RowCopies GridHistory::copyList() const {
    RowCopies rows;
    for (const auto& entry : mApp.Items()) rows.push_back(copyOf(*entry));
    return rows;
}

void GridHistory::restoreList(const RowCopies& rows, int32_t counter) {
    auto items = std::make_unique<Entries>();
    // A fresh Entries is built from the copies instead of editing the live list, so rows that were
    // added or deleted come back as well.
    for (const auto& row : rows) items->AddByObject(*row);
    mApp.setItems(std::move(items));
    // A counter that went back could give a key that a restored row holds.
    mCounter = std::max(mCounter, counter);
    emit listRestored();
}

void GridHistory::restoreRow(const Entry& values) {
    Entry* entry = mApp.Items().Item(values.Key);
    // A row that is no longer in the list is skipped, and no signal is emitted.
    if (!entry) return;
    entry->copyFieldsFrom(values);
    emit rowRestored(values.Key);
}

}  // namespace tarnwick::gui
