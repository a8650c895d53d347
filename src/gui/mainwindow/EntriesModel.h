#pragma once
// The grid's rows over the main list: each row carries the key of its
// Entry, and every cell reads the Entry, so grid and list cannot drift
// apart. A row whose key finds no Entry shows its number only and stores
// no edit. A typed cell is a step of the list's history.
#include <QAbstractTableModel>
#include <QStringList>
#include <string>
#include <vector>

#include "app/Application.h"
#include "gui/mainwindow/GridHistory.h"

namespace tarnwick::gui {

class EntriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 6;
    enum Column { colNumber, colFindWhat, colReplaceWith, colSearchType, colLookIn, colOptions };

    EntriesModel(Application& app, GridHistory& history, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setHeaders(const QStringList& headers);
    QString header(int column) const { return mHeaders.value(column); }

    // Cuts the grid back to its heading row.
    void clear();
    // Appends a row for the Entry filed under key.
    void appendKey(const std::u16string& key);
    std::u16string keyAt(int row) const;
    // The row of key; -1 when no row carries it.
    int rowOf(const std::u16string& key) const;
    // nullptr when the row's key finds no Entry.
    Entry* entryAt(int row) const;
    // The row's Entry changed outside the grid (the side controls).
    void refreshRow(int row);

private:
    Application& mApp;
    GridHistory& mHistory;
    std::vector<std::u16string> mKeys;
    QStringList mHeaders;
};

}  // namespace tarnwick::gui
