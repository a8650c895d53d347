#include "gui/results/frmProcessingDocuments.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/GuiText.h"
#include "gui/RunGlobals.h"
#include "gui/Trap.h"
#include "gui/UserDialogs.h"
#include "gui/mainwindow/Twips.h"
#include "gui/results/OpenDoc.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "model/Entries.h"
#include "run/ReportEvent.h"
#include "run/RunFlags.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmProcessingDocuments";

QString text(const char16_t* key) {
    return qs(ReadLngValue(u"frmProcessingDocuments", key));
}

// A text of the window with its placeholders filled by name: "%s", "%d", "%d1", "%d2".
QString filled(const char16_t* key, const QString& s, const QString& d, const QString& d1, const QString& d2) {
    return qs(fillPlaceholders(ReadLngValue(u"frmProcessingDocuments", key), {u16(s), u16(d), u16(d1), u16(d2)}));
}

QString number(int64_t n) {
    return QString::number(n);
}

}  // namespace

frmProcessingDocuments::frmProcessingDocuments(UserDialogs& dialogs, QWidget* owner)
    : QWidget(owner, Qt::Window), mDialogs(dialogs) {
    setObjectName(QLatin1String(kWindow));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(tr("Processing documents..."));
    resize(twips(7920), twips(4665));
    buildControls();
    trap("Form_Load", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mChangeCount = 0;
        log.step(20);
        LoadLng();
        log.step(30);
        mTabs->setCurrentIndex(0);
    });
}

QTreeWidget* frmProcessingDocuments::tree(const char* name) {
    auto* tree = new QTreeWidget;
    tree->setObjectName(QLatin1String(name));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setExpandsOnDoubleClick(false);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, name](QTreeWidgetItem* node) {
        trap((std::string(name) + "_DblClick").c_str(), kWindow, [&](RoutineLog& log) {
            log.step(10);
            OPenDocument(node);
        });
    });
    mKeys[tree];
    return tree;
}

void frmProcessingDocuments::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(twips(75), twips(120), twips(75), twips(150));
    layout->setSpacing(twips(60));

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

    mChanged = tree("trvChangedFiles");
    mNotChanged = tree("trvNotChangedFiles");
    mErrors = tree("trvErrors");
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
    layout->addWidget(mTabs, 1);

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
    commandLayout->addWidget(mOK);
    commandLayout->addWidget(mCopyLog);
    commandLayout->addStretch();
    layout->addWidget(command);

    connect(mOK, &QPushButton::clicked, this, &frmProcessingDocuments::cmdOK_Click);
    connect(mCopyLog, &QPushButton::clicked, this, &frmProcessingDocuments::cmdCopyLog_Click);
}

void frmProcessingDocuments::LoadLng() {
    trap("LoadLng", kWindow, [&](RoutineLog& log) {
        log.step(10);
        for (int tab = 0; tab < 4; ++tab)
            mTabs->setTabText(tab, qs(ReadLngValue(u"frmProcessingDocuments",
                                                   u16(QStringLiteral("SSTab1.TabCaption(%1)").arg(tab)))));
        log.step(20);
        mOK->setText(filled(u"cmdOK.Caption", {}, QStringLiteral("0"), {}, {}));
        mCopyLog->setText(text(u"cmdCopyLog.Caption"));
        mDocChanged->setText(text(u"lblDocChanged.Caption"));
        mWarning->setText(text(u"lblwarning.Caption"));
    });
}

QTreeWidgetItem* frmProcessingDocuments::addRoot(QTreeWidget* tree, const QString& key) {
    auto* node = new QTreeWidgetItem(tree, QStringList{key});
    node->setData(0, Qt::UserRole, key);
    mKeys[tree].insert(key, node);
    return node;
}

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
                    if (!reason.isEmpty()) new QTreeWidgetItem(node, QStringList{reason});
                    node->setExpanded(true);
                }
            } else if (!anyFound(entry->counts())) {
                if (!changed.contains(vFileName) && !notChanged.contains(vFileName)) addRoot(mNotChanged, vFileName);
            } else if (!changed.contains(vFileName)) {
                if (QTreeWidgetItem* old = notChanged.take(vFileName)) delete old;
                addRoot(mChanged, vFileName)->setExpanded(true);
                addChildNode(vFileName, vEntries);
                ++ChangedFileCount;
            }
        }
    });
}

void frmProcessingDocuments::addChildNode(const QString& vFileName, const Entries& vEntries) {
    trap("addChildNode", kWindow, [&](RoutineLog& log) {
        log.step(10);
        QTreeWidgetItem* file = mKeys[mChanged].value(vFileName);
        if (!file) throw std::runtime_error("no node for the file");
        for (const auto& entry : vEntries) {
            log.step(20);
            for (const PlaceLine& line : placeLinesOf(entry->counts())) {
                new QTreeWidgetItem(
                    file, QStringList{qs(entry->FindWhat) + qs(std::u16string(line.label)) + number(line.count)});
                mChangeCount += line.count;
            }
            log.step(30);
            showChangeTotal(gSearchOnly);
        }
    });
}

void frmProcessingDocuments::showChangeTotal(bool searchOnly) {
    mChangesMade->setText(
        filled(searchOnly ? u"lblChangesMade.Caption1" : u"lblChangesMade.Caption", {}, number(mChangeCount), {}, {}));
}

void frmProcessingDocuments::setProgress(int32_t vCurFileCount, int32_t totalFiles, const QString& vFileName) {
    mDocChanged->setText(filled(u"lblDocChanged.Caption1", vFileName, {}, number(vCurFileCount), number(totalFiles)));
    mBar->setMinimum(0);
    if (totalFiles > 0) mBar->setMaximum(totalFiles);
    mBar->setValue(std::min(vCurFileCount, mBar->maximum()));
    if (vCurFileCount == mBar->maximum() || totalFiles == 0) {
        showFinalText(totalFiles);
        setCloseCaption();
    }
}

void frmProcessingDocuments::showFinalText(int32_t totalFiles) {
    mDocChanged->setText(filled(u"lblDocChanged.Caption2", {}, {}, number(ChangedFileCount), number(totalFiles)));
}

void frmProcessingDocuments::showNothingToProcess(int32_t totalFiles) {
    mBar->setRange(0, 100);
    mBar->setValue(100);
    showChangeTotal(gSearchOnly);
    showFinalText(totalFiles);
    setCloseCaption();
}

void frmProcessingDocuments::setCloseCaption() {
    mOK->setText(text(u"cmdOK.Caption2"));
}

void frmProcessingDocuments::addPage(QWidget* page, const QString& caption) {
    mTabs->addTab(page, caption);
}

void frmProcessingDocuments::showPage(QWidget* page) {
    mTabs->setCurrentWidget(page);
}

void frmProcessingDocuments::cmdOK_Click() {
    trap("cmdOK_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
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
        gCancelRun = true;
    });
    event->accept();
}

QString frmProcessingDocuments::logText() const {
    const QString crlf = QStringLiteral("\r\n");
    QString report;
    for (int i = 0; i < mChanged->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* file = mChanged->topLevelItem(i);
        if (file->childCount() == 0) continue;
        report += file->text(0) + QStringLiteral(" - At least 1 occurrence(s) found ") + crlf;
        for (int line = 0; line < file->childCount(); ++line)
            report += QLatin1Char('\t') + file->child(line)->text(0) + crlf;
    }
    for (int i = 0; i < mNotChanged->topLevelItemCount(); ++i)
        report += mNotChanged->topLevelItem(i)->text(0) + QStringLiteral(" - No occurrence(s) found ") + crlf;
    return report;
}

void frmProcessingDocuments::cmdCopyLog_Click() {
    trap("cmdCopyLog_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString report = logText();
        log.step(20);
        QClipboard* clipboard = QApplication::clipboard();
        if (!clipboard) throw std::runtime_error("no clipboard");
        clipboard->clear();
        clipboard->setText(report);
    });
}

void frmProcessingDocuments::OPenDocument(QTreeWidgetItem* node) {
    trap("OPenDocument", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (!node) return;
        const QString key = node->data(0, Qt::UserRole).toString();
        if (key.isEmpty()) return;
        log.step(20);
        const QString failure = OpenDoc(key);
        if (!failure.isEmpty()) mDialogs.plainText(this, failure, Icon::Warning);
    });
}

}  // namespace tarnwick::gui
