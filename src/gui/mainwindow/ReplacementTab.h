#pragma once
// The "Replacement" tab (pnlReplaceMain): where a run takes its list from,
// the grid vsflex over the main list, Add and Delete, and the side controls
// that always show and edit the current row. Every change to the list's rows
// is a step of its history (undo and redo).
#include <QWidget>
#include <array>
#include <cstdint>

#include "app/Application.h"
#include "gui/UserDialogs.h"
#include "gui/mainwindow/EntriesModel.h"
#include "gui/mainwindow/GridHistory.h"
#include "gui/mainwindow/GridView.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tarnwick::gui {

class ReplacementTab : public QWidget {
    Q_OBJECT
public:
    ReplacementTab(Application& app, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Appends a row for an Entry already in the main list and makes it current.
    void SetItemInGrid(Entry& entry);
    void clearGrid();
    void cmdAdd_Click();
    void cmdDelete_Click();

    // The key counter of the rows: the last number given to a row.
    int32_t& LastItemNumber() { return mLastItemNumber; }

    // The list source: true for "Using these values" (optLoad index 1).
    bool isGrid() const;
    void setIsGrid(bool grid);
    void saveInto(clsProjectWord& project) const;
    void showFrom(const clsProjectWord& project);

    EntriesModel& model() { return *mModel; }
    GridHistory& history() { return *mHistory; }
    GridView& grid() { return *mGrid; }

signals:
    // A change that is no step of the history: the list's source, the list
    // file, an option ticked with no row to take it.
    void modified();

private:
    void buildControls();
    // Shows the list anew after undo or redo replaced it.
    void showList();
    void showRestoredRow(const std::u16string& key);
    void optLoad_Click(int index);
    void btnFileName_Click();
    void showCurrentRow();
    int currentDataRow() const;
    void CboSearchType_Click();
    void cboLookIn_ItemCheck(int index);
    void option_Click(size_t box);

    Application& mApp;
    UserDialogs& mDialogs;
    GridHistory* mHistory;
    EntriesModel* mModel;
    GridView* mGrid;
    int32_t mLastItemNumber = 0;
    // Set while the side controls are being set from the current row, so
    // that their change signals write nothing back.
    bool mLoadingRow = false;

    std::array<QRadioButton*, 2> mOptLoad{};
    QLineEdit* mTxtLoadsearch = nullptr;
    QPushButton* mBtnFileName = nullptr;
    QPushButton* mCmdAdd = nullptr;
    QPushButton* mCmdDelete = nullptr;
    QComboBox* mCboSearchType = nullptr;
    QListWidget* mCboLookIn = nullptr;
    std::array<QCheckBox*, 4> mOptions{};
};

}  // namespace tarnwick::gui
