/*
 * Presents the main list's entries as a six-column table model. It holds only the row order, as a
 * list of keys. Each cell is read through entryAt from the Application's items, and the number
 * column comes from the row itself. Typed edits go to GridHistory::changeRow under the row's key.
 * appendKey, clear and refreshRow tell views when rows are added, dropped or changed elsewhere.
 */
#include "gui/mainwindow/EntriesModel.h"

#include <algorithm>

#include "gui/GuiText.h"
#include "gui/mainwindow/GridColumns.h"

namespace tarnwick::gui {

EntriesModel::EntriesModel(Application& app, GridHistory& history, QObject* parent)
    : QAbstractTableModel(parent), mApp(app), mHistory(history), mHeaders{QStringLiteral("N"),
                                                                          QStringLiteral("Find what"),
                                                                          QStringLiteral("Replace with"),
                                                                          QStringLiteral("Search Type"),
                                                                          QStringLiteral("Search Loacation"),
                                                                          QStringLiteral("Options")} {}

int EntriesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(mKeys.size());
}

int EntriesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EntriesModel::data(const QModelIndex& index, int role) const {
    // The place and option texts may be wider than their columns: the whole
    // text shows as the cell's tip.
    const bool tip = role == Qt::ToolTipRole && (index.column() == colLookIn || index.column() == colOptions);
    // EditRole answers as DisplayRole does, so an editor opens with the cell's current text.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && !tip)) return {};
    // Shown even when the key finds no entry; row 0 shows "1".
    if (index.column() == colNumber) return QString::number(index.row() + 1);
    const Entry* entry = entryAt(index.row());
    if (!entry) return QString();
    switch (index.column()) {
        case colFindWhat:
            return qs(entry->FindWhat);
        case colReplaceWith:
            return qs(entry->ReplaceWith);
        case colSearchType:
            return searchTypeText(*entry);
        case colLookIn:
            return lookInText(*entry);
        case colOptions:
            return optionsText(*entry);
        default:
            return {};
    }
}

QVariant EntriesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // mHeaders.value gives an empty string for a section past the end of the list.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return mHeaders.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags EntriesModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the two texts are typed; the other columns mirror the side controls.
    if (index.column() == colFindWhat || index.column() == colReplaceWith) f |= Qt::ItemIsEditable;
    return f;
}

bool EntriesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const Entry* entry = entryAt(index.row());
    // Refuses cells of a row without an entry, and columns that are not typed.
    if (!entry || (index.column() != colFindWhat && index.column() != colReplaceWith)) return false;
    const std::u16string text = u16(value.toString());
    // A cell left as it was is no step and no change to the project, so
    // that undo can bring the project back to unmodified.
    mHistory.changeRow(entry->Key,
                       [&](Entry& e) { (index.column() == colFindWhat ? e.FindWhat : e.ReplaceWith) = text; });
    emit dataChanged(index, index);
    return true;
}

void EntriesModel::setHeaders(const QStringList& headers) {
    mHeaders = headers;
    // All columns at once, since any heading may have changed.
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void EntriesModel::clear() {
    // A reset rather than row removals: every view drops all its rows and its selection.
    beginResetModel();
    mKeys.clear();
    endResetModel();
}

void EntriesModel::appendKey(const std::u16string& key) {
    const int row = rowCount();
    // Announced before and after the push, so views insert exactly one row at the end.
    beginInsertRows({}, row, row);
    mKeys.push_back(key);
    endInsertRows();
}

std::u16string EntriesModel::keyAt(int row) const {
    return row >= 0 && row < rowCount() ? mKeys[static_cast<size_t>(row)] : std::u16string();
}

int EntriesModel::rowOf(const std::u16string& key) const {
    // Linear search; if a key is on two rows, the first is returned.
    const auto at = std::find(mKeys.begin(), mKeys.end(), key);
    return at == mKeys.end() ? -1 : static_cast<int>(at - mKeys.begin());
}

Entry* EntriesModel::entryAt(int row) const {
    const auto key = keyAt(row);
    // A row out of range yields an empty key, and so nullptr without asking the list.
    return key.empty() ? nullptr : mApp.Items().Item(key);
}

void EntriesModel::refreshRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    // The whole row, since any of its columns may have changed.
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

}  // namespace tarnwick::gui
