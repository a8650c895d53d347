/*
 * Shows the progress of a document run and files its results into three trees: documents with
 * occurrences, documents without any, and documents that failed. beginRun clears the trees and
 * creates the RunReport that Save results writes. AddChangedFiles and addChildNode file each
 * report under its path in mKeys, and tag every node with its filing place so the log keeps the
 * report order however the trees are sorted. setProgress, showFinalText and endRun drive the
 * progress label, the bar and the button, which stops a run and later closes the window. A
 * language switch reloads the texts and replays the remembered progress, total and failure reasons
 * from stored state.
 */
#include "gui/results/frmProcessingDocuments.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "cli/RunReport.h"
#include "gui/AccessibleTexts.h"
#include "gui/FailureText.h"
#include "gui/GuiText.h"
#include "gui/RunGlobals.h"
#include "gui/Trap.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/mainwindow/Twips.h"
#include "gui/results/OpenDoc.h"
#include "gui/results/PreviewPanel.h"
#include "gui/results/ResultsFile.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "model/Entries.h"
#include "run/ReportEvent.h"
#include "run/RunFlags.h"

namespace tarnwick::gui {
namespace {

// Names the window for every trap call and serves as its object name.
constexpr const char* kWindow = "frmProcessingDocuments";
// A node's place in the order it was filed in.
constexpr int kFiledRole = Qt::UserRole + 1;
// A failure's reason as the core gave it (in English), so that a language switch can show it anew.
constexpr int kReasonRole = Qt::UserRole + 2;

// Reads one key from this window's section of the language file.
QString text(const char16_t* key) {
    return qs(ReadLngValue(u"frmProcessingDocuments", key));
}

// A text of the window with its placeholders filled by name: "%s", "%d", "%d1", "%d2".
QString filled(const char16_t* key, const QString& s, const QString& d, const QString& d1, const QString& d2) {
    // Fills the placeholders in the order %s, %d, %d1, %d2, and callers pass an empty QString for
    // the ones a text lacks. For example, cmdOK.Caption with d = "0" is the Stop caption that
    // cmdOK_Click compares against.
    return qs(fillPlaceholders(ReadLngValue(u"frmProcessingDocuments", key), {u16(s), u16(d), u16(d1), u16(d2)}));
}

// Plain digits with no grouping, unlike count.
QString number(int64_t n) {
    return QString::number(n);
}

// A count as the language writes it ("2,000" in English, "2.000" in German).
QString count(int64_t n) {
    // An empty Numbers.Locale falls back to the C locale, which writes 2000 with no separator.
    const QString name = text(u"Numbers.Locale");
    return (name.isEmpty() ? QLocale::c() : QLocale(name)).toString(static_cast<qlonglong>(n));
}

// A text of the end of a run: "%d1" to "%d4" by their numbers.
QString counted(const char16_t* key, std::initializer_list<int64_t> values) {
    // Values fill the placeholders by position: {6, 10, 4} puts "6" in %d1, "10" in %d2 and "4" in
    // %d3, each grouped as count writes it.
    std::u16string result = ReadLngValue(u"frmProcessingDocuments", key);
    int slot = 0;
    for (int64_t value : values)
        result = replacePlaceholder(std::move(result), u16(QStringLiteral("%d%1").arg(++slot)), u16(count(value)));
    return qs(result);
}

// A node's children in the order they were filed, however the user has
// sorted the tree.
std::vector<const QTreeWidgetItem*> inFilingOrder(const QTreeWidgetItem* parent) {
    // Copies the children and sorts them by kFiledRole. Roots take unique values from mFiled, and
    // lines take their 1-based place under their file, so no two nodes in a list tie.
    std::vector<const QTreeWidgetItem*> nodes;
    for (int i = 0; i < parent->childCount(); ++i) nodes.push_back(parent->child(i));
    std::sort(nodes.begin(), nodes.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return a->data(0, kFiledRole).toInt() < b->data(0, kFiledRole).toInt();
    });
    return nodes;
}

// Lines as tall as their text needs in the width of the tree's column:
// the view wraps the text it paints, but asks for one line's height.
class WrappingLines : public QStyledItemDelegate {
public:
    // Parented to the tree, so the delegate goes with it.
    explicit WrappingLines(QTreeView* tree) : QStyledItemDelegate(tree), mTree(tree) {
        // A new width wraps the lines anew.
        connect(tree->header(), &QHeaderView::sectionResized, this, [this] { mTree->doItemsLayout(); });
    }

    // The width available to the text is the column less one indentation per ancestor and a focus
    // margin on each side. For example, a 400 px column, depth 1, indentation 20 and margin 3
    // leave 400 − 20 − 6 = 374 px. The very tall rectangle lets the text wrap to as many lines as
    // it needs.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        int depth = 0;
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++depth;
        const int margin = mTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, mTree) + 1;
        const int width = mTree->columnWidth(index.column()) - depth * mTree->indentation() - 2 * margin;
        // A column collapsed to nothing keeps the base height, with no wrapping.
        if (width <= 0) return size;
        const QRect wrapped = option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                                              index.data(Qt::DisplayRole).toString());
        // Never lower than the base hint, so a short text keeps a normal row height.
        size.setHeight(std::max(size.height(), wrapped.height() + 2 * margin));
        return size;
    }

private:
    QTreeView* mTree;
};

// Calls back each time the window it watches has been shown (and laid out).
class OnShow : public QObject {
public:
    // The watcher is the window's child, so it is deleted with the window.
    OnShow(QWidget* window, std::function<void()> shown) : QObject(window), mShown(std::move(shown)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) mShown();
        // Returns false so the window still handles its Show event itself.
        return false;
    }

private:
    std::function<void()> mShown;
};

}  // namespace

frmProcessingDocuments::frmProcessingDocuments(UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window), mDialogs(dialogs) {
    setObjectName(QLatin1String(kWindow));
    // Closing only hides the window, so the same instance and its results stay for later runs.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Processing documents..."));
    resize(twips(7920), twips(4665));
    buildControls();
    // The tab bar's real width is only known once the window is shown, so fitTabs runs again on
    // each show.
    new OnShow(this, [this] { fitTabs(); });
    trap("Form_Load", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mChangeCount = 0;
        log.step(20);
        LoadLng();
        log.step(30);
        // LoadLng runs before the first tab is selected, so every caption is already in the
        // current language.
        mTabs->setCurrentIndex(0);
    });
}

frmProcessingDocuments::~frmProcessingDocuments() = default;

// counts adds a second column for totals, and wraps gives rows that grow to fit wrapped text, as
// used by the error tree.
QTreeWidget* frmProcessingDocuments::tree(const char* name, bool counts, bool wraps) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QLatin1String(name));
    tree->setColumnCount(counts ? 2 : 1);
    tree->setExpandsOnDoubleClick(false);
    // A path too long for the window keeps its file name in sight; its
    // tooltip has the whole of it. A failure's reason wraps.
    tree->setTextElideMode(Qt::ElideMiddle);
    if (wraps) {
        tree->setWordWrap(true);
        tree->setUniformRowHeights(false);
        tree->setItemDelegate(new WrappingLines(tree));
    }
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    if (counts) tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Unsorted until the user picks a column: the reports' order first.
    tree->header()->setSortIndicator(-1, Qt::AscendingOrder);
    tree->setSortingEnabled(true);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Only file nodes carry a key in Qt::UserRole, so double-clicking a line or a reason opens
    // nothing (OPenDocument returns on an empty key).
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, name](QTreeWidgetItem* node) {
        trap((std::string(name) + "_DblClick").c_str(), kWindow, [&](RoutineLog& log) {
            log.step(10);
            OPenDocument(node);
        });
    });
    // Creates the tree's empty key table, so later lookups through mKeys find one per tree.
    mKeys[tree];
    return tree;
}

void frmProcessingDocuments::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(75), twips(120), twips(75), twips(150));
    layout->setSpacing(twips(60));

    // Tab 0 is Progress and tabs 1 to 3 are the result trees. showTabCaptions depends on this
    // order, and pages added by addPage follow from tab 4.
    mTabs = new QTabWidget;
    mTabs->setObjectName(QStringLiteral("SSTab1"));
    auto* progress = new QWidget;
    progress->setObjectName(QStringLiteral("panelProgress"));
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->setContentsMargins(twips(180), twips(240), twips(180), twips(120));
    mDocChanged = new QLabel(tr("Connecting to Word..."));
    mDocChanged->setObjectName(QStringLiteral("lblDocChanged"));
    mDocChanged->setWordWrap(true);
    mBar = new QProgressBar;
    mBar->setObjectName(QStringLiteral("pgbar1"));
    mBar->setRange(0, 100);
    mBar->setValue(0);
    mChangesMade = new QLabel;
    mChangesMade->setObjectName(QStringLiteral("lblChangesMade"));
    progressLayout->addWidget(mDocChanged);
    progressLayout->addWidget(mBar);
    progressLayout->addWidget(mChangesMade);
    progressLayout->addStretch();
    mTabs->addTab(progress, tr("Progress"));

    mChanged = tree("trvChangedFiles", true, false);
    mNotChanged = tree("trvNotChangedFiles", false, false);
    mErrors = tree("trvErrors", false, true);
    for (auto [panelName, treeWidget, caption] :
         {std::tuple{"panelFilesChanged", mChanged, tr("Changed documents")},
          std::tuple{"panelFilesNotChanged", mNotChanged, tr("Documents without occurrences")},
          std::tuple{"panelErrors", mErrors, tr("Errors")}}) {
        auto* panel = new QWidget;
        panel->setObjectName(QLatin1String(panelName));
        auto* panelLayout = new QVBoxLayout(panel);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        panelLayout->addWidget(treeWidget);
        mTabs->addTab(panel, caption);
    }
    // One filter for the three trees, under them: the tab bar needs the
    // whole width for its captions and the button row for the buttons'.
    mFilter = new QLineEdit;
    mFilter->setObjectName(QStringLiteral("txtFilter"));
    mFilter->setClearButtonEnabled(true);
    connect(mFilter, &QLineEdit::textChanged, this, [this] {
        trap("txtFilter_Change", kWindow, [&](RoutineLog& log) {
            log.step(10);
            filterAll();
        });
    });
    mOpen = new QAction(tr("&Open"), this);
    mOpen->setObjectName(QStringLiteral("mnuOpenDocument"));
    mOpenFolder = new QAction(tr("Open containing &folder"), this);
    mOpenFolder->setObjectName(QStringLiteral("mnuOpenFolder"));
    // The three trees share the same two actions; openCurrent works out which tree is meant from
    // the current tab.
    for (QTreeWidget* t : {mChanged, mNotChanged, mErrors}) t->addActions({mOpen, mOpenFolder});
    connect(mOpen, &QAction::triggered, this, [this] { openCurrent(false); });
    connect(mOpenFolder, &QAction::triggered, this, [this] { openCurrent(true); });
    layout->addWidget(mTabs, 1);
    layout->addWidget(mFilter);

    mWarning = new QLabel(tr("Warning ! Don't double click on these file while Tarnwick is proocessing "));
    mWarning->setObjectName(QStringLiteral("lblwarning"));
    mWarning->setAlignment(Qt::AlignCenter);
    mWarning->setWordWrap(true);
    QFont bold = mWarning->font();
    bold.setBold(true);
    mWarning->setFont(bold);
    mWarning->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    layout->addWidget(mWarning);

    auto* command = new QWidget;
    command->setObjectName(QStringLiteral("panelCommand"));
    auto* commandLayout = new QHBoxLayout(command);
    commandLayout->setContentsMargins(0, 0, 0, 0);
    commandLayout->setSpacing(twips(225));
    mOK = new QPushButton(tr("Ok"));
    mOK->setObjectName(QStringLiteral("cmdOK"));
    mOK->setDefault(true);
    mOK->setMinimumWidth(twips(1455));
    mCopyLog = new QPushButton(tr("Copy log to clipboard"));
    mCopyLog->setObjectName(QStringLiteral("cmdCopyLog"));
    mCopyLog->setMinimumWidth(twips(2415));
    mSaveResults = new QPushButton(tr("Save results..."));
    mSaveResults->setObjectName(QStringLiteral("cmdSaveResults"));
    // Stays disabled until endRun finds a report to save.
    mSaveResults->setEnabled(false);
    // A button is never narrower than its caption in any language; the
    // design's widths are the least they take.
    for (QPushButton* button : {mOK, mCopyLog, mSaveResults}) {
        // A fixed horizontal policy holds each button at its size hint, which is never below the
        // minimum width set above.
        button->setSizePolicy(QSizePolicy::Fixed, button->sizePolicy().verticalPolicy());
        commandLayout->addWidget(button);
    }
    commandLayout->addStretch();
    layout->addWidget(command);

    connect(mOK, &QPushButton::clicked, this, &frmProcessingDocuments::cmdOK_Click);
    connect(mCopyLog, &QPushButton::clicked, this, &frmProcessingDocuments::cmdCopyLog_Click);
    connect(mSaveResults, &QPushButton::clicked, this, &frmProcessingDocuments::cmdSaveResults_Click);
}

// While a run is going, the OK button shows the Stop caption, built with d = "0". cmdOK_Click
// tells Stop from Close by comparing against that exact text.
void frmProcessingDocuments::LoadLng() {
    trap("LoadLng", kWindow, [&](RoutineLog& log) {
        log.step(10);
        showTabCaptions();
        log.step(20);
        // A window already past its run keeps its Close caption.
        mOK->setText(mEnded || mClosing ? text(u"cmdOK.Caption2")
                                        : filled(u"cmdOK.Caption", {}, QStringLiteral("0"), {}, {}));
        mCopyLog->setText(text(u"cmdCopyLog.Caption"));
        mSaveResults->setText(text(u"cmdSaveResults.Caption"));
        mOpen->setText(text(u"mnuOpenDocument.Caption"));
        mOpenFolder->setText(text(u"mnuOpenFolder.Caption"));
        mFilter->setPlaceholderText(text(u"txtFilter.Placeholder"));
        mChanged->setHeaderLabels({text(u"trvResults.Document"), text(u"trvResults.Count")});
        for (QTreeWidget* t : {mNotChanged, mErrors}) t->setHeaderLabels({text(u"trvResults.Document")});
        log.step(30);
        // An ended run shows its end summary. A window that has never begun a run shows the
        // connecting text. During a run, changeEvent restores the progress text instead.
        if (mEnded)
            showEndText();
        else if (mReport == nullptr)
            mDocChanged->setText(text(u"lblDocChanged.Caption"));
        mWarning->setText(text(u"lblwarning.Caption"));
        log.step(40);
        setWindowTitle(text(u"frmProcessingDocuments.caption"));
        mOK->setToolTip(text(u"cmdOK.Hint"));
        mCopyLog->setToolTip(text(u"cmdCopyLog.Hint"));
        mSaveResults->setToolTip(text(u"cmdSaveResults.Hint"));
        applyAccessibleTexts(*this, u"frmProcessingDocuments");
    });
}

void frmProcessingDocuments::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        LoadLng();
        // After the end, the end text set by LoadLng must not be replaced by progress texts.
        if (!mEnded) {
            switch (mProgressShown) {
                case Progress::Connecting:
                    break;
                case Progress::Document:
                    mDocChanged->setText(
                        filled(u"lblDocChanged.Caption1", mCurrentName, {}, number(mCurrentFile), number(mTotalFiles)));
                    break;
                case Progress::Final:
                    showFinalText(mTotalFiles);
                    break;
            }
        }
        // The total is only translated again once a run has shown it.
        if (mTotalShown) showChangeTotal(mTotalSearchOnly);
        // Reasons are rebuilt from the English text kept under kReasonRole.
        showReasons();
    }
    QWidget::changeEvent(event);
}

void frmProcessingDocuments::showTabCaptions() {
    // The four fixed tabs read SSTab1.TabCaption(0) to (3).
    for (int tab = 0; tab < 4; ++tab)
        mTabs->setTabText(
            tab, qs(ReadLngValue(u"frmProcessingDocuments", u16(QStringLiteral("SSTab1.TabCaption(%1)").arg(tab)))));
    // The pages a preview adds name themselves.
    for (int tab = 4; tab < mTabs->count(); ++tab)
        if (const auto* panel = qobject_cast<const PreviewPanel*>(mTabs->widget(tab)))
            mTabs->setTabText(tab, panel->caption());
    // A new language can make the captions wider, so the window may need to grow.
    fitTabs();
    // A search changes nothing: its first results tab lists what was found.
    if (mSearchOnly) mTabs->setTabText(1, text(u"SSTab1.TabCaption(1).Found"));
}

void frmProcessingDocuments::showReason(QTreeWidgetItem* reasonNode) {
    // The stored reason stays in English, and only its shown text follows the language.
    const QString reason = failureText(reasonNode->data(0, kReasonRole).toString());
    reasonNode->setText(0, reason);
    // The whole reason, however narrow the window.
    reasonNode->setToolTip(0, reason);
    // The file node's tooltip is its path (from Qt::UserRole), a newline, then the reason.
    if (QTreeWidgetItem* file = reasonNode->parent())
        file->setToolTip(0, file->data(0, Qt::UserRole).toString() + QLatin1Char('\n') + reason);
}

void frmProcessingDocuments::showReasons() {
    for (int i = 0; i < mErrors->topLevelItemCount(); ++i) {
        QTreeWidgetItem* file = mErrors->topLevelItem(i);
        for (int j = 0; j < file->childCount(); ++j) showReason(file->child(j));
    }
}

// Resetting the sort indicator makes a new run list its files in report order again. mFiled
// restarts at 0 for the new filing order.
void frmProcessingDocuments::clearResults() {
    for (QTreeWidget* t : {mChanged, mNotChanged, mErrors}) {
        t->clear();
        mKeys[t].clear();
        t->header()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    mFiled = 0;
    ChangedFileCount = 0;
    mChangeCount = 0;
}

// mSearchOnly is set before showTabCaptions so tab 1 gets the search caption. mEnded is reset so
// LoadLng and showEndText treat the window as running. mFindTexts is kept for writeResults.
void frmProcessingDocuments::beginRun(bool searchOnly, std::vector<std::u16string> findTexts, bool listsRecords) {
    trap("beginRun", kWindow, [&](RoutineLog& log) {
        log.step(10);
        clearResults();
        mSearchOnly = searchOnly;
        mEnded.reset();
        mProgressShown = Progress::Connecting;
        mClosing = false;
        mFindTexts = std::move(findTexts);
        mReport = std::make_unique<cli::RunReport>(mFindTexts);
        mReport->searchOnly = searchOnly;
        mReport->listsRecords = listsRecords;
        log.step(20);
        showTabCaptions();
        mTabs->setCurrentIndex(0);
        mBar->setRange(0, 100);
        mBar->setValue(0);
        mDocChanged->setText(text(u"lblDocChanged.Caption"));
        showChangeTotal(searchOnly);
        mOK->setText(filled(u"cmdOK.Caption", {}, QStringLiteral("0"), {}, {}));
        mWarning->show();
        mSaveResults->setEnabled(false);
    });
}

// The key is the node's text, its Qt::UserRole value and its tooltip. mFiled is shared by all
// three trees, so the order still rises within each tree.
QTreeWidgetItem* frmProcessingDocuments::addRoot(QTreeWidget* tree, const QString& key) {
    auto* node = new QTreeWidgetItem(QStringList{key});
    node->setData(0, Qt::UserRole, key);
    // Each root takes the next filing number, which logText later sorts by.
    node->setData(0, kFiledRole, mFiled++);
    node->setToolTip(0, key);
    tree->addTopLevelItem(node);
    mKeys[tree].insert(key, node);
    return node;
}

// Each entry decides where the file goes. With failed, it is filed once as an error. An entry with
// nothing found files it as not changed, unless it is already in either list. An entry with finds
// moves it to changed once, with all of vEntries' lines. For example, entries A (no finds) then B
// (finds) first file it as not changed, then move it. An empty vEntries files nothing, even when
// failed.
void frmProcessingDocuments::AddChangedFiles(const QString& vFileName, const Entries& vEntries, bool failed,
                                             const QString& reason) {
    trap("AddChangedFiles", kWindow, [&](RoutineLog& log) {
        log.step(10);
        auto& changed = mKeys[mChanged];
        auto& notChanged = mKeys[mNotChanged];
        auto& errors = mKeys[mErrors];
        for (const auto& entry : vEntries) {
            if (failed) {
                if (!errors.contains(vFileName)) {
                    QTreeWidgetItem* node = addRoot(mErrors, vFileName);
                    if (!reason.isEmpty()) {
                        auto* reasonNode = new QTreeWidgetItem(node);
                        reasonNode->setData(0, kReasonRole, reason);
                        showReason(reasonNode);
                    }
                    node->setExpanded(true);
                    // Applies the current filter text to the new node straight away.
                    filter(node);
                }
            } else if (!anyFound(entry->counts())) {
                if (!changed.contains(vFileName) && !notChanged.contains(vFileName))
                    filter(addRoot(mNotChanged, vFileName));
            } else if (!changed.contains(vFileName)) {
                // take removes the key from the table, and deleting the item takes it out of its
                // tree.
                if (QTreeWidgetItem* old = notChanged.take(vFileName)) delete old;
                addRoot(mChanged, vFileName)->setExpanded(true);
                addChildNode(vFileName, vEntries);
                ++ChangedFileCount;
                // Filtered after addChildNode, so the new lines are filtered as well.
                filter(changed.value(vFileName));
            }
        }
    });
}

// Throws when the file has no node in the changed tree; trap handles the exception. Each line's
// text joins FindWhat, the place label and the count.
void frmProcessingDocuments::addChildNode(const QString& vFileName, const Entries& vEntries) {
    trap("addChildNode", kWindow, [&](RoutineLog& log) {
        log.step(10);
        QTreeWidgetItem* file = mKeys[mChanged].value(vFileName);
        if (!file) throw std::runtime_error("no node for the file");
        int64_t fileTotal = 0;
        for (const auto& entry : vEntries) {
            log.step(20);
            for (const PlaceLine& line : placeLinesOf(entry->counts())) {
                auto* lineNode = new QTreeWidgetItem(
                    file, QStringList{qs(entry->FindWhat) + qs(std::u16string(line.label)) + number(line.count)});
                // A number, so that sorting by count sorts by its value.
                lineNode->setData(1, Qt::DisplayRole, line.count);
                // childCount already includes this line, so lines are numbered from 1.
                lineNode->setData(0, kFiledRole, file->childCount());
                mChangeCount += line.count;
                fileTotal += line.count;
            }
            // Set after each entry, so the file's total includes every line added so far.
            file->setData(1, Qt::DisplayRole, static_cast<qlonglong>(fileTotal));
            log.step(30);
            // Uses the global gSearchOnly, not mSearchOnly.
            showChangeTotal(gSearchOnly);
        }
    });
}

void frmProcessingDocuments::recordReport(const ReportEvent& event) {
    // Events reported before any beginRun are dropped.
    if (mReport) mReport->add(event);
}

// An empty filter text matches everything. A file whose path matches shows all its lines.
// Otherwise only matching lines show, and the file shows if any of them does. For example,
// filtering "total" hides a file whose path and lines all lack it.
void frmProcessingDocuments::filter(QTreeWidgetItem* file) const {
    if (!file) return;
    const QString wanted = mFilter->text();
    const bool fileMatches = file->text(0).contains(wanted, Qt::CaseInsensitive);
    bool shown = fileMatches;
    for (int i = 0; i < file->childCount(); ++i) {
        QTreeWidgetItem* line = file->child(i);
        const bool lineShown = fileMatches || line->text(0).contains(wanted, Qt::CaseInsensitive);
        line->setHidden(!lineShown);
        shown = shown || lineShown;
    }
    file->setHidden(!shown);
}

void frmProcessingDocuments::filterAll() {
    for (QTreeWidget* t : {mChanged, mNotChanged, mErrors})
        for (int i = 0; i < t->topLevelItemCount(); ++i) filter(t->topLevelItem(i));
}

void frmProcessingDocuments::showChangeTotal(bool searchOnly) {
    // Remembered so a language switch can show the total again in the same form.
    mTotalShown = true;
    mTotalSearchOnly = searchOnly;
    mChangesMade->setText(
        filled(searchOnly ? u"lblChangesMade.Caption1" : u"lblChangesMade.Caption", {}, number(mChangeCount), {}, {}));
}

// The maximum only changes when totalFiles > 0, and the value is clamped to it. For example, total
// 5 at file 5 fills the bar and shows the final text with the Close caption. Total 0 shows the
// final text at once and keeps the old maximum.
void frmProcessingDocuments::setProgress(int32_t vCurFileCount, int32_t totalFiles, const QString& vFileName) {
    mProgressShown = Progress::Document;
    mCurrentFile = vCurFileCount;
    mTotalFiles = totalFiles;
    mCurrentName = vFileName;
    mDocChanged->setText(filled(u"lblDocChanged.Caption1", vFileName, {}, number(vCurFileCount), number(totalFiles)));
    mBar->setMinimum(0);
    if (totalFiles > 0) mBar->setMaximum(totalFiles);
    mBar->setValue(std::min(vCurFileCount, mBar->maximum()));
    if (vCurFileCount == mBar->maximum() || totalFiles == 0) {
        showFinalText(totalFiles);
        setCloseCaption();
    }
}

// Switches the remembered progress to Final so changeEvent replays this text.
void frmProcessingDocuments::showFinalText(int32_t totalFiles) {
    mProgressShown = Progress::Final;
    mTotalFiles = totalFiles;
    mDocChanged->setText(filled(u"lblDocChanged.Caption2", {}, {}, number(ChangedFileCount), number(totalFiles)));
}

void frmProcessingDocuments::showNothingToProcess(int32_t totalFiles) {
    // A 0–100 range at 100 shows a full bar without any file count.
    mBar->setRange(0, 100);
    mBar->setValue(100);
    showChangeTotal(gSearchOnly);
    showFinalText(totalFiles);
    setCloseCaption();
}

void frmProcessingDocuments::setCloseCaption() {
    // mClosing makes LoadLng keep the Close caption.
    mClosing = true;
    mOK->setText(text(u"cmdOK.Caption2"));
}

// Copies the end into the report, so Save results writes the totals and whether the run was
// stopped. Save is enabled only when a run began, because only beginRun creates mReport.
void frmProcessingDocuments::endRun(const RunEnd& end) {
    trap("endRun", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mEnded = end;
        if (mReport) {
            mReport->totalFiles = end.totalFiles;
            mReport->processedCount = end.processedCount;
            mReport->interrupted = end.stopped;
        }
        log.step(20);
        if (end.noFiles) {
            showNothingToProcess(end.totalFiles);
        } else {
            showEndText();
            // A finished run has done all it found, also when some failed.
            if (!end.stopped) mBar->setValue(mBar->maximum());
        }
        setCloseCaption();
        mWarning->hide();
        mSaveResults->setEnabled(mReport != nullptr);
    });
}

void frmProcessingDocuments::showEndText() {
    // With no end yet, or an end that found no files, the label is left as it is.
    if (!mEnded || mEnded->noFiles) return;
    const int64_t without = mKeys[mNotChanged].size();
    const int64_t failed = mKeys[mErrors].size();
    // For example, 2 changed, 3 without and 1 failed give 6 filed. A stopped run with 10 in total
    // then shows "6, 10, 4".
    const int64_t filed = ChangedFileCount + without + failed;
    // A stop after the last document left nothing undone: the run finished.
    if (mEnded->stopped && filed < mEnded->totalFiles) {
        mDocChanged->setText(
            counted(u"lblDocChanged.Stopped", {filed, mEnded->totalFiles, mEnded->totalFiles - filed}));
        return;
    }
    mDocChanged->setText(counted(mSearchOnly ? u"lblDocChanged.Found" : u"lblDocChanged.Finished",
                                 {ChangedFileCount, std::max<int64_t>(mEnded->totalFiles, filed), without, failed}));
}

void frmProcessingDocuments::addPage(QWidget* page, const QString& caption) {
    mTabs->addTab(page, caption);
    // A new caption can make the tab bar wider.
    fitTabs();
}

void frmProcessingDocuments::fitTabs() {
    // The tab widget bounds its own wish to a short tab bar when the bar can
    // scroll, so the bar's wish is taken, with the frame and margins around it.
    const QTabBar* bar = mTabs->tabBar();
    const QMargins margins = layout()->contentsMargins();
    const int frame = mTabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, mTabs);
    // The bar's wish is widened by the frame on both sides and the layout's left and right
    // margins.
    const int wanted = bar->sizeHint().width() + 2 * frame + margins.left() + margins.right();
    if (width() < wanted) resize(wanted, height());
    // Shown, the bar's real width says what is still missing (the style's offsets too).
    if (isVisible() && bar->width() < bar->sizeHint().width())
        resize(width() + bar->sizeHint().width() - bar->width(), height());
}

void frmProcessingDocuments::rememberGeometryIn(SettingsStore& settings) {
    mSettings = &settings;
    // fitTabs runs after the restore, so a remembered narrow width still grows to show the tabs.
    restoreGeometry(settings.processingWindowGeometry());
    fitTabs();
}

void frmProcessingDocuments::keepGeometry() {
    // Called from closeEvent, before Qt hides the window.
    if (mSettings && isVisible()) mSettings->setProcessingWindowGeometry(saveGeometry());
}

void frmProcessingDocuments::showPage(QWidget* page) {
    mTabs->setCurrentWidget(page);
}

void frmProcessingDocuments::cmdOK_Click() {
    trap("cmdOK_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // The exact Stop caption means a run is going. The click sets the global cancel flag and
        // turns the button to Close, so the next click closes the window.
        if (mOK->text() == filled(u"cmdOK.Caption", {}, QStringLiteral("0"), {}, {})) {
            gCancelRun = true;
            setCloseCaption();
        } else {
            log.step(20);
            close();
        }
    });
}

void frmProcessingDocuments::closeEvent(QCloseEvent* event) {
    trap("Form_QueryUnload", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // Closing also cancels any run still going.
        gCancelRun = true;
    });
    keepGeometry();
    event->accept();
}

// Only the changed and unchanged documents appear, in filing order. Changed files with no lines
// are skipped. Failed documents are not listed.
QString frmProcessingDocuments::logText() const {
    const QString crlf = QStringLiteral("\r\n");
    QString report;
    for (const QTreeWidgetItem* file : inFilingOrder(mChanged->invisibleRootItem())) {
        if (file->childCount() == 0) continue;
        report += file->text(0) + QStringLiteral(" - At least 1 occurrence(s) found ") + crlf;
        for (const QTreeWidgetItem* line : inFilingOrder(file)) report += QLatin1Char('\t') + line->text(0) + crlf;
    }
    for (const QTreeWidgetItem* file : inFilingOrder(mNotChanged->invisibleRootItem()))
        report += file->text(0) + QStringLiteral(" - No occurrence(s) found ") + crlf;
    return report;
}

void frmProcessingDocuments::cmdCopyLog_Click() {
    trap("cmdCopyLog_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString report = logText();
        log.step(20);
        QClipboard* clipboard = QApplication::clipboard();
        if (!clipboard) throw std::runtime_error("no clipboard");
        // The clipboard is emptied before it takes the report.
        clipboard->clear();
        clipboard->setText(report);
    });
}

void frmProcessingDocuments::cmdSaveResults_Click() {
    trap("cmdSaveResults_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // Nothing to save before a run has begun and ended.
        if (!mReport || !mEnded) return;
        QString name = mDialogs.saveFileName(this, text(u"cmdSaveResults.Title"), text(u"cmdSaveResults.Filter"));
        if (name.isEmpty()) return;
        // The dialog adds no extension; a bare name is written as text a spreadsheet reads.
        if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".csv");
        // A path with no results form only gets a warning.
        const auto form = resultsFormOf(fsPath(name));
        if (!form) {
            mDialogs.plainText(this, filled(u"msgResultsForm", name, {}, {}, {}), Icon::Warning);
            return;
        }
        log.step(20);
        // An existing file is overwritten only after a Yes.
        if (QFileInfo::exists(name) && mDialogs.message(this, 1005, Icon::Question, Buttons::YesNo) != Answer::Yes)
            return;
        log.step(30);
        if (const auto why = writeResults(fsPath(name), *form, *mReport, mFindTexts)) {
            mDialogs.plainText(
                this,
                filled(u"msgResultsNotSaved", name, {}, {}, {}) + QLatin1Char('\n') + QString::fromStdString(*why),
                Icon::Warning);
            // After the user sees the reason, the throw lets trap record the failure.
            throw std::runtime_error("the results could not be saved: " + *why);
        }
    });
}

void frmProcessingDocuments::openFile(const QString& path, bool folder) {
    // The failure callback checks through QPointer that the window still exists before showing its
    // message.
    QPointer<frmProcessingDocuments> self(this);
    OpenDoc(path, folder, this, [self](const QString& failure) {
        if (self) self->mDialogs.plainText(self, failure, Icon::Warning);
    });
}

void frmProcessingDocuments::OPenDocument(QTreeWidgetItem* node) {
    trap("OPenDocument", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (!node) return;
        const QString key = node->data(0, Qt::UserRole).toString();
        if (key.isEmpty()) return;
        log.step(20);
        openFile(key, false);
    });
}

void frmProcessingDocuments::openCurrent(bool folder) {
    trap(folder ? "mnuOpenFolder_Click" : "mnuOpenDocument_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // findChild looks inside the current page. The Progress tab has no tree, so nothing opens
        // there.
        auto* tree = mTabs->currentWidget() ? mTabs->currentWidget()->findChild<QTreeWidget*>() : nullptr;
        QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
        // A line under a file stands for its file.
        while (node && node->parent()) node = node->parent();
        if (!node) return;
        log.step(20);
        openFile(node->data(0, Qt::UserRole).toString(), folder);
    });
}

}  // namespace tarnwick::gui
