/*
 * Builds the replacement tab and keeps its grid, its side controls and the application's main list
 * in step. The rows live in mApp.Items(). The EntriesModel holds only their keys, in grid order,
 * and every edit goes through GridHistory's changeList or changeRow, so it becomes an undo step.
 * When the current row changes, showCurrentRow copies that Entry into the search type box, the
 * place list and the option boxes, raising mLoadingRow so their change handlers write nothing
 * back. When the user changes one of those controls, its handler writes the new value into the
 * current Entry. The radio pair for the list source decides which controls can be used, and only
 * the source and the file path go into the project.
 */
#include "gui/mainwindow/ReplacementTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "gui/GuiText.h"
#include "gui/Named.h"
#include "gui/Trap.h"
#include "gui/mainwindow/GridColumns.h"
#include "gui/mainwindow/MainTexts.h"
#include "gui/mainwindow/Twips.h"
#include "run/FileSelection.h"

namespace tarnwick::gui {
namespace {

// The window name handed to trap with each routine name; the main window's own routines use the
// same name.
constexpr const char* kWindow = "frmMain";

}  // namespace

// mHistory and mModel are made as children of this tab in declaration order, so the history exists
// before the model that takes it by reference.
ReplacementTab::ReplacementTab(Application& app, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent),
      mApp(app),
      mDialogs(dialogs),
      mHistory(new GridHistory(app, mLastItemNumber, this)),
      mModel(new EntriesModel(app, *mHistory, this)),
      mGrid(new GridView) {
    setObjectName(QStringLiteral("pnlReplaceMain"));
    // This must run before the connections below: the grid has no selection model until
    // buildControls gives it mModel, and every button and box connected here is created there.
    buildControls();

    // Any move to another valid row refreshes the side controls. An invalid current index, as
    // after the model is cleared, leaves them showing what they last had.
    connect(mGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid()) showCurrentRow();
    });
    connect(mGrid, &GridView::addRequested, this, &ReplacementTab::cmdAdd_Click);
    // Undo and redo either replace the whole list, which showList rebuilds, or a single row, named
    // by its key.
    connect(mHistory, &GridHistory::listRestored, this, &ReplacementTab::showList);
    connect(mHistory, &GridHistory::rowRestored, this, &ReplacementTab::showRestoredRow);
    connect(mGrid, &GridView::focusToAdd, this, [this] { mCmdAdd->setFocus(Qt::TabFocusReason); });
    connect(mCmdAdd, &QPushButton::clicked, this, &ReplacementTab::cmdAdd_Click);
    connect(mCmdDelete, &QPushButton::clicked, this, &ReplacementTab::cmdDelete_Click);
    connect(mBtnFileName, &QPushButton::clicked, this, &ReplacementTab::btnFileName_Click);
    connect(mTxtLoadsearch, &QLineEdit::textChanged, this, &ReplacementTab::modified);
    connect(mCboSearchType, &QComboBox::currentIndexChanged, this, &ReplacementTab::CboSearchType_Click);
    // itemChanged fires for any change to an item, including a check set by code; the handler gets
    // the row number and reads the check state itself.
    connect(mCboLookIn, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { cboLookIn_ItemCheck(mCboLookIn->row(item)); });
    // Each option box passes its own index, which is also its index into kOptionBoxes.
    for (size_t i = 0; i < mOptions.size(); ++i)
        connect(mOptions[i], &QCheckBox::clicked, this, [this, i] { option_Click(i); });
    // toggled fires both for the button going off and for the one going on; only the one turned on
    // calls optLoad_Click, so each switch runs it once.
    for (int i = 0; i < 2; ++i)
        connect(mOptLoad[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optLoad_Click(i);
        });

    // A first start (no defaults file) is usable at once: the list is typed
    // into the grid, and a new row searches the body rather than nowhere.
    mOptLoad[1]->setChecked(true);
    // If either setting emits a change, its handler finds no current row in the empty grid and
    // writes nothing.
    mCboSearchType->setCurrentIndex(0);
    mCboLookIn->item(0)->setCheckState(Qt::Checked);
}

void ReplacementTab::buildControls() {
    auto* frame = named(new QFrame, "fraReplacement");
    auto* outer = new QVBoxLayout(this);
    // twips turns the old measures into pixels: twips(50) is (50 + 7) / 15 = 3.
    outer->setContentsMargins(twips(50), twips(50), twips(50), twips(50));
    outer->addWidget(frame);

    // Where a run takes its list from.
    auto* loadOptions = named(new QWidget, "pnlLoadOptions");
    mOptLoad[1] = named(new QRadioButton(tr("Using these values")), "optLoad(1)");
    mOptLoad[0] = named(new QRadioButton(tr("Load a search/replace list from this file (Excel .XLS, .CSV or .TAB)")),
                        "optLoad(0)");
    auto* group = new QButtonGroup(this);
    group->addButton(mOptLoad[0], 0);
    group->addButton(mOptLoad[1], 1);
    mTxtLoadsearch = named(new QLineEdit, "txtLoadsearch");
    mBtnFileName = named(new QPushButton(QStringLiteral("...")), "btnFileName");
    mBtnFileName->setFixedWidth(twips(450));
    auto* spreadsheetTypes = named(new QLabel(tr("(Excel .XLS, .CSV or .TAB)")), "lblSpreadsheettypes");
    auto* loadLayout = new QGridLayout(loadOptions);
    loadLayout->setContentsMargins(0, 0, 0, 0);
    loadLayout->addWidget(mOptLoad[1], 0, 0, 1, 3);
    loadLayout->addWidget(mOptLoad[0], 1, 0, 1, 3);
    loadLayout->addWidget(mTxtLoadsearch, 2, 0);
    loadLayout->addWidget(mBtnFileName, 2, 1);
    loadLayout->addWidget(spreadsheetTypes, 2, 2);
    // The option's own caption names the list forms already; the label only
    // keeps its text for language files that split the two.
    spreadsheetTypes->hide();
    loadLayout->setColumnStretch(0, 1);
    // The path box is at least twips(4000) = 267 pixels wide, and the stretch gives it any spare
    // width.
    loadLayout->setColumnMinimumWidth(0, twips(4000));

    // The grid.
    mGrid->setObjectName(QStringLiteral("vsflex"));
    mGrid->setModel(mModel);
    mGrid->setToolTip(tr("Search/Replace List"));
    // There is one width per model column, in twips: 800 becomes 53 pixels, 3000 becomes 200 and
    // 1000 becomes 67.
    const int widths[EntriesModel::kColumnCount] = {800, 3000, 3000, 3000, 3000, 1000};
    for (int c = 0; c < EntriesModel::kColumnCount; ++c) mGrid->setColumnWidth(c, twips(widths[c]));
    mGrid->horizontalHeader()->setMinimumSectionSize(twips(300));
    // A header and five rows stay in sight in the smallest window, below a
    // scroll bar when the columns are wider than the grid.
    constexpr int kRowsInSight = 5;
    // Each part of the sum is measured from the grid's own header, row and scroll bar, so the
    // minimum follows the style and font.
    mGrid->setMinimumHeight(mGrid->horizontalHeader()->sizeHint().height() +
                            kRowsInSight * mGrid->verticalHeader()->defaultSectionSize() +
                            mGrid->horizontalScrollBar()->sizeHint().height() + 2 * mGrid->frameWidth());

    // Add and Delete.
    auto* cmdControls = named(new QWidget, "pnlCmdControls");
    mCmdAdd = named(new QPushButton(tr("&Add")), "cmdAdd");
    mCmdDelete = named(new QPushButton(tr("&Delete")), "cmdDelete");
    auto* cmdLayout = new QHBoxLayout(cmdControls);
    cmdLayout->setContentsMargins(0, 0, 0, 0);
    cmdLayout->addWidget(mCmdAdd);
    cmdLayout->addWidget(mCmdDelete);
    cmdLayout->addStretch();

    auto* divide = named(new QFrame, "fradivide");
    divide->setFrameShape(QFrame::HLine);
    divide->setFrameShadow(QFrame::Sunken);

    // The side controls of the current row.
    auto* lblSearchType = named(new QLabel(tr("Search Type")), "lblSearchType");
    mCboSearchType = named(new QComboBox, "CboSearchType");
    // The combo's order follows kSearchTypes, but showCurrentRow finds an entry's type by its
    // exact text, not by position.
    for (const char* type : kSearchTypes) mCboSearchType->addItem(QLatin1String(type));
    mCboSearchType->setFixedWidth(twips(3400));
    auto* lblSearchLocation = named(new QLabel(tr("Search Location")), "lblSearchLocation");
    mCboLookIn = named(new QListWidget, "cboLookIn");
    mCboLookIn->setToolTip(tr("Select LookIn Options"));
    for (const auto& item : kLookInItems) {
        // Row i of this list stands for kLookInItems[i]; showCurrentRow, cmdAdd_Click and
        // cboLookIn_ItemCheck all read or write its flag by that index.
        auto* row = new QListWidgetItem(QLatin1String(item.text), mCboLookIn);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(Qt::Unchecked);
    }
    // Two columns show all nine places at once, even in the smallest window.
    mCboLookIn->setFlow(QListView::TopToBottom);
    mCboLookIn->setWrapping(true);
    mCboLookIn->setResizeMode(QListView::Adjust);
    mCboLookIn->setUniformItemSizes(true);
    mCboLookIn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mCboLookIn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each cell is twips(3300) = 220 pixels wide and as tall as the first row. The fixed size
    // below is therefore two cells across and five down, room for ten places, plus the frame on
    // both sides and two pixels.
    const QSize cell(twips(3300), mCboLookIn->sizeHintForRow(0));
    mCboLookIn->setGridSize(cell);
    const int border = 2 * mCboLookIn->frameWidth() + 2;
    mCboLookIn->setFixedSize(2 * cell.width() + border, 5 * cell.height() + border);

    auto* options = named(new QWidget, "pnlOptions");
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < kOptionBoxes.size(); ++i) {
        // mOptions[i] pairs with kOptionBoxes[i]: its caption is the tag and its object name is
        // the control name, which option_Click also uses to name its routine.
        mOptions[i] = named(new QCheckBox(QLatin1String(kOptionBoxes[i].tag)), kOptionBoxes[i].control);
        optionsLayout->addWidget(mOptions[i]);
    }
    optionsLayout->addStretch();

    auto* side = new QGridLayout;
    side->setHorizontalSpacing(twips(125));
    side->addWidget(lblSearchType, 0, 0);
    side->addWidget(mCboSearchType, 1, 0);
    side->addWidget(lblSearchLocation, 2, 0);
    side->addWidget(mCboLookIn, 3, 0);
    // The option boxes span rows one to three beside the type and place controls, and column two
    // takes the spare width, so both columns keep their natural size.
    side->addWidget(options, 1, 1, 3, 1);
    side->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(twips(75), twips(175), twips(75), twips(100));
    layout->addWidget(loadOptions);
    // Stretch factor 1 gives the grid all the height the other parts leave.
    layout->addWidget(mGrid, 1);
    layout->addWidget(cmdControls);
    layout->addWidget(divide);
    layout->addLayout(side);
}

// Index 0 is the file source. It enables the path box and its browse button, and disables the
// grid, Add, Delete and every side control; index 1 does the reverse. It emits modified whenever
// the checked button changes, whatever changed it, showFrom and cmdAdd_Click included.
void ReplacementTab::optLoad_Click(int index) {
    trap("optLoad_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const bool fromFile = index == 0;
        mTxtLoadsearch->setEnabled(fromFile);
        mBtnFileName->setEnabled(fromFile);
        for (QWidget* w : std::initializer_list<QWidget*>{mCmdAdd, mCmdDelete, mCboLookIn, mCboSearchType, mGrid})
            w->setEnabled(!fromFile);
        for (QCheckBox* box : mOptions) box->setEnabled(!fromFile);
        emit modified();
    });
}

bool ReplacementTab::isGrid() const {
    return mOptLoad[1]->isChecked();
}

// Checking one button unchecks its partner through the exclusive group. The toggled connection
// then runs optLoad_Click, unless that button was already checked.
void ReplacementTab::setIsGrid(bool grid) {
    mOptLoad[grid ? 1 : 0]->setChecked(true);
}

// Only the source and the file path go into the project here; the grid's rows are in the
// application's list.
void ReplacementTab::saveInto(clsProjectWord& project) const {
    project.IsGrid = isGrid();
    project.LoadSearchFilePath = u16(mTxtLoadsearch->text());
}

void ReplacementTab::showFrom(const clsProjectWord& project) {
    setIsGrid(project.IsGrid);
    mTxtLoadsearch->setText(qs(project.LoadSearchFilePath));
}

// A cancelled dialog returns an empty name and leaves the path box untouched. Otherwise the
// extension must be xls, xlsx, csv or tab and the file must exist. Failing either check shows a
// numbered message and empties the box; clearing the text, like setting it, emits modified through
// textChanged.
void ReplacementTab::btnFileName_Click() {
    trap("btnFileName_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString chosen = mDialogs.openFileName(this, mainText(u"dlgListFile.caption"),
                                                     fileFilter(u"filterExcel", "*.xls *.xlsx") + QStringLiteral(";;") +
                                                         fileFilter(u"filterCsv", "*.csv") + QStringLiteral(";;") +
                                                         fileFilter(u"filterTab", "*.tab"));
        if (chosen.isEmpty()) return;
        log.step(20);
        if (!CheckFileExt(u16(chosen), u"xls;xlsx;csv;tab")) {
            mDialogs.message(this, 1006, Icon::Information, Buttons::Ok);
            mTxtLoadsearch->clear();
        } else if (!QFileInfo::exists(chosen)) {
            mDialogs.message(this, 1008, Icon::Information, Buttons::Ok);
            mTxtLoadsearch->clear();
        } else {
            mTxtLoadsearch->setText(chosen);
        }
    });
}

void ReplacementTab::cmdAdd_Click() {
    trap("cmdAdd_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // The source switches to the grid first, so Add also works from the file source and the
        // new row's side controls are enabled.
        setIsGrid(true);
        log.step(20);
        mHistory->changeList([&] {
            // The counter rises before the key is made: with mLastItemNumber at 7, the new key is
            // Item-8, and the counter stays at 8.
            ++mLastItemNumber;
            const std::u16string key = u"Item-" + u16(QString::number(mLastItemNumber));
            log.step(30);
            // A new row takes the search type, places and options shown at this moment.
            Entry entry = newRow(
                mCboSearchType->currentText(),
                [this](size_t i) { return mCboLookIn->item(static_cast<int>(i))->checkState() == Qt::Checked; },
                [this](size_t i) { return mOptions[i]->isChecked(); });
            entry.Key = key;
            // If the key is already in the main list, the step throws before the model gains a
            // row.
            if (!mApp.Items().AddByObject(entry))
                throw std::runtime_error("the key " + std::to_string(mLastItemNumber) + " is in use");
            log.step(40);
            mModel->appendKey(key);
            // This lambda returns true, while the one in cmdDelete_Click returns whether any key
            // was removed.
            return true;
        });
        // The new key was appended, so it is the last row; editing opens on its find-what cell.
        const int row = mModel->rowCount() - 1;
        mGrid->selectRow(row);
        mGrid->setFocus(Qt::OtherFocusReason);
        mGrid->startEditing(mModel->index(row, EntriesModel::colFindWhat));
    });
}

void ReplacementTab::cmdDelete_Click() {
    trap("cmdDelete_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // rowAt(0) is the row at the top of the viewport, or -1 in an empty grid.
        const int savedTopRow = mGrid->rowAt(0);
        log.step(20);
        mHistory->changeList([&] {
            bool removed = false;
            // The model is not touched inside the loop, so each selected row number still gives
            // the key it had. A key no longer in the list is skipped and does not count as a
            // removal.
            for (const QModelIndex& index : mGrid->selectionModel()->selectedRows()) {
                const auto key = mModel->keyAt(index.row());
                if (mApp.Items().Item(key)) {
                    mApp.Items().Remove(key);
                    removed = true;
                }
            }
            return removed;
        });
        log.step(30);
        // showList rebuilds the model from the list, which drops the removed rows.
        showList();
        log.step(40);
        // The view scrolls back to the old top row only if it still exists. A top row of 0 needs
        // no scroll; with an old top row of 12 and three rows left, the view stays where the
        // rebuild put it.
        if (savedTopRow > 0 && savedTopRow < mModel->rowCount())
            mGrid->scrollTo(mModel->index(savedTopRow, 0), QAbstractItemView::PositionAtTop);
    });
}

void ReplacementTab::showList() {
    // Rebuilt from the list, so numbers and row keys cannot go out of step.
    mGrid->setUpdatesEnabled(false);
    // Updates are off during the rebuild, so the grid repaints once. Each SetItemInGrid makes its
    // row current, so the last row ends up current and the side controls show it.
    mModel->clear();
    for (const auto& entry : mApp.Items()) SetItemInGrid(*entry);
    mGrid->setUpdatesEnabled(true);
    // Row numbers may now belong to other entries, so the underline mark is dropped.
    mGrid->marks().setHoverRow(-1);
}

void ReplacementTab::showRestoredRow(const std::u16string& key) {
    const int row = mModel->rowOf(key);
    mModel->refreshRow(row);
    // A row below 0 means the key has no row, and the current index is left as it is.
    if (row >= 0) mGrid->setCurrentIndex(mModel->index(row, EntriesModel::colFindWhat));
    // Moving to a row that is already current emits no currentRowChanged, so in that case the side
    // controls are refreshed directly.
    if (row == currentDataRow()) showCurrentRow();
}

void ReplacementTab::SetItemInGrid(Entry& entry) {
    trap("SetItemInGrid", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mModel->appendKey(entry.Key);
        log.step(20);
        // NoUpdate moves the current index without touching the selection. If the row changed,
        // currentRowChanged also calls showCurrentRow.
        mGrid->selectionModel()->setCurrentIndex(mModel->index(mModel->rowCount() - 1, EntriesModel::colFindWhat),
                                                 QItemSelectionModel::NoUpdate);
        showCurrentRow();
    });
}

void ReplacementTab::clearGrid() {
    mModel->clear();
}

int ReplacementTab::currentDataRow() const {
    const QModelIndex current = mGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ReplacementTab::showCurrentRow() {
    trap("vsflex_AfterRowColChange", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const Entry* entry = mModel->entryAt(currentDataRow());
        if (!entry) return;
        mLoadingRow = true;
        // The match is exact and case-sensitive; a type the combo lacks leaves it on its present
        // choice.
        const int type = mCboSearchType->findText(qs(entry->SearchType), Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (type >= 0) mCboSearchType->setCurrentIndex(type);
        for (size_t i = 0; i < kLookInItems.size(); ++i)
            mCboLookIn->item(static_cast<int>(i))
                ->setCheckState(entry->*kLookInItems[i].flag ? Qt::Checked : Qt::Unchecked);
        for (size_t i = 0; i < kOptionBoxes.size(); ++i) mOptions[i]->setChecked(entry->*kOptionBoxes[i].flag);
        mLoadingRow = false;
    });
    // mLoadingRow is reset again outside trap, so the guard is down however the trapped body
    // ended.
    mLoadingRow = false;
}

void ReplacementTab::CboSearchType_Click() {
    trap("CboSearchType_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const int row = currentDataRow();
        // Nothing is written while showCurrentRow is filling the controls, when there is no
        // current row, or when the combo has no choice.
        if (mLoadingRow || row < 0 || mCboSearchType->currentIndex() < 0) return;
        if (const Entry* entry = mModel->entryAt(row)) {
            const std::u16string type = u16(mCboSearchType->currentText());
            // The change becomes one undo step through the history, and refreshRow redraws the row
            // after it.
            mHistory->changeRow(entry->Key, [&](Entry& e) { e.SearchType = type; });
            mModel->refreshRow(row);
        }
    });
}

void ReplacementTab::cboLookIn_ItemCheck(int index) {
    trap("cboLookIn_ItemCheck", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const int row = currentDataRow();
        // The range check keeps the member-pointer lookup inside kLookInItems.
        if (mLoadingRow || row < 0 || index < 0 || index >= static_cast<int>(kLookInItems.size())) return;
        if (const Entry* entry = mModel->entryAt(row)) {
            const bool checked = mCboLookIn->item(index)->checkState() == Qt::Checked;
            mHistory->changeRow(entry->Key,
                                [&](Entry& e) { e.*kLookInItems[static_cast<size_t>(index)].flag = checked; });
            mModel->refreshRow(row);
        }
    });
}

void ReplacementTab::option_Click(size_t box) {
    // The routine name is the box's control name with _Click added.
    trap((std::string(kOptionBoxes[box].control) + "_Click").c_str(), kWindow, [&](RoutineLog& log) {
        log.step(10);
        const int row = currentDataRow();
        bool changed = false;
        // No entry is looked up while a row is loading or when there is no current row.
        if (const Entry* entry = mLoadingRow || row < 0 ? nullptr : mModel->entryAt(row)) {
            const bool checked = mOptions[box]->isChecked();
            // When changeRow reports a change, the undo stack's own index change marks the
            // project; otherwise modified is emitted below.
            changed = mHistory->changeRow(entry->Key, [&](Entry& e) { e.*kOptionBoxes[box].flag = checked; });
            mModel->refreshRow(row);
        }
        // A tick by the user marks the project even with an empty grid.
        if (!changed) emit modified();
    });
}

}  // namespace tarnwick::gui
