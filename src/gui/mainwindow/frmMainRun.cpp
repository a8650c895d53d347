// The main window's run control: the checks, the confirmation, the run on
// worker threads and its reports passed on to the processing window.
#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <atomic>
#include <thread>

#include "base/Utf.h"
#include "gui/FailureText.h"
#include "gui/GuiText.h"
#include "gui/RunGlobals.h"
#include "gui/Trap.h"
#include "gui/journal/JournalSetting.h"
#include "gui/mainwindow/OptionTab.h"
#include "gui/mainwindow/UiThreadMessages.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/results/frmProcessingDocuments.h"
#include "lists/ImportList.h"
#include "run/ParallelRun.h"
#include "run/RowCheck.h"
#include "run/RunFlags.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

std::unique_ptr<Entries> copyRows(const Entries& rows) {
    auto copy = std::make_unique<Entries>();
    for (const auto& entry : rows) {
        if (Entry* added = copy->AddByObject(*entry)) added->Key = entry->Key;
    }
    return copy;
}

// Rows that cannot find anything stop a run before it starts: all of them
// are named in one message, each with its row number and reason.
bool rowsCanFind(UserDialogs& dialogs, QWidget* parent, const Entries& rows) {
    const auto problems = rowsThatFindNothing(rows);
    if (problems.empty()) return true;
    // One message per fault, in RowFault's order.
    constexpr int kReason[] = {1065, 1066, 1067, 1068};
    QString text = messageWithArgs(1064, {});
    for (const RowProblem& p : problems)
        text +=
            QLatin1Char('\n') + messageWithArgs(kReason[static_cast<int>(p.fault)],
                                                {u16(QString::fromStdString(p.detail)), u16(QString::number(p.row))});
    dialogs.plainText(parent, text, Icon::Warning);
    return false;
}

}  // namespace

// One run in progress: what the workers read (copies, so that editing the
// window during the run cannot reach them) and the thread that drives them.
struct frmMain::Run {
    Application project;
    std::unique_ptr<Entries> workerRows;
    // The rows of the run on this thread, whose counters each report fills
    // again before it is filed.
    std::unique_ptr<Entries> rows;
    std::unique_ptr<UiThreadMessages> messages;
    std::thread thread;
    std::atomic<bool> finished{false};
    int32_t totalFiles = 0;
    RunMode mode = RunMode::Replace;
    // A run that makes only what a preview's ticks approved.
    std::shared_ptr<const Approval> approval;
};

frmProcessingDocuments& frmMain::processingWindowLoaded() {
    // A preview's window is not filled by another run: a new one shows that run's results.
    if (mPreview || mPreviewNext) dropProcessingWindow();
    if (!mProcessing) {
        mProcessing = new frmProcessingDocuments(mDialogs, this);
        mProcessing->setAttribute(Qt::WA_DeleteOnClose);
        if (mPreviewNext) addPreviewPage(*mProcessing);
        mProcessing->rememberGeometryIn(mSettings);
    }
    return *mProcessing;
}

void frmMain::setStartButtonsEnabled(bool enabled) {
    for (const char* name : {"cmdStartReplacing", "cmdStartSearching", "cmdStartPreview", "cmdReplaceTicked"})
        if (auto* button = findChild<QPushButton*>(QLatin1String(name))) button->setEnabled(enabled);
    for (auto* item : findChildren<QAction*>(QStringLiteral("mnuStartProcessing"))) item->setEnabled(enabled);
}

// What the run reads stays as it was at Start: the tabs' inputs and every
// command that would change or replace the project wait for its end. Exit,
// the help and the processing window's Stop stay usable.
void frmMain::lockForRun(bool locked) {
    for (int tab = 0; tab < mTabs->count(); ++tab) mTabs->widget(tab)->setEnabled(!locked);
    if (!locked) {
        for (const QPointer<QAction>& action : mLockedActions)
            if (action) action->setEnabled(true);
        mLockedActions.clear();
        return;
    }
    static const QStringList kStayUsable = {QStringLiteral("mnuExit"), QStringLiteral("mnuHelp1"),
                                            QStringLiteral("mnuHomePage"), QStringLiteral("tblTarnwickHelp")};
    const QList<QAction*> menus = menuBar()->actions();
    QList<QAction*> commands = menuBar()->findChildren<QAction*>();
    commands += mToolbar->actions();
    commands += findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    for (QAction* action : commands) {
        if (!action->isEnabled() || action->isSeparator() || menus.contains(action) ||
            kStayUsable.contains(action->objectName()))
            continue;
        action->setEnabled(false);
        mLockedActions.push_back(action);
    }
}

void frmMain::cmdStartSearching_Click() {
    trap("cmdStartSearching_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        gSearchOnly = true;
        log.step(20);
        cmdStartReplacing_Click();
        log.step(30);
        // A started run keeps the flag until it ends.
        if (!mRun) gSearchOnly = false;
    });
}

void frmMain::mnuStartProcessing_Click() {
    trap("mnuStartProcessing_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        cmdStartSearching_Click();
    });
}

void frmMain::cmdStartReplacing_Click() {
    if (mRun) return;
    trap("cmdStartReplacing_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        setStartButtonsEnabled(false);
        log.step(20);
        gCancelRun = false;
        log.step(30);
        frmProcessingDocuments& window = processingWindowLoaded();
        window.ChangedFileCount = 0;
        window.mChangeCount = 0;
        log.step(40);
        if (!ValidateEntries()) {
            setStartButtonsEnabled(true);
            return;
        }
        log.step(50);
        SaveProject();
        log.step(60);
        // A preview changes nothing, so it needs no confirmation.
        if (!mPreviewNext && !confirmRun()) {
            setStartButtonsEnabled(true);
            return;
        }
        log.step(70);
        window.beginRun(gSearchOnly, {});
        window.show();
        window.raise();
        log.step(80);
        if (!startRun()) {
            if (mProcessing) mProcessing->close();
            setStartButtonsEnabled(true);
        }
    });
}

bool frmMain::confirmRun() {
    Answer answer = Answer::Help;
    while (answer == Answer::Help) {
        answer = mDialogs.message(this, 1001, Icon::Warning, Buttons::YesNoHelp);
        if (answer == Answer::Help) mnuHelp1_Click();
    }
    return answer == Answer::Yes;
}

bool frmMain::startRun() {
    auto run = std::make_shared<Run>();
    run->project.CurrentProject() = mApp.CurrentProject();
    const auto* fromFile = findChild<QAbstractButton*>(QStringLiteral("optLoad(0)"));
    if (fromFile && fromFile->isChecked()) {
        run->rows = std::make_unique<Entries>();
        const auto* name = findChild<QLineEdit*>(QStringLiteral("txtLoadsearch"));
        ImportList(fsPath(name ? name->text() : QString()), *run->rows, false, mMessages);
    } else {
        run->rows = copyRows(mApp.Items());
    }
    if (run->rows->Count() < 1) {
        mMessages.message(1003, Buttons::Ok);
        return false;
    }
    if (!rowsCanFind(mDialogs, this, *run->rows)) return false;
    run->mode = mPreviewNext ? RunMode::Preview : gSearchOnly ? RunMode::SearchOnly : RunMode::Replace;
    return launchRun(std::move(run));
}

bool frmMain::startApprovedRun(std::shared_ptr<const Approval> approval) {
    auto run = std::make_shared<Run>();
    run->project.CurrentProject() = mPreviewed->project.CurrentProject();
    run->rows = copyRows(*mPreviewed->rows);
    run->approval = std::move(approval);
    mPreviewed.reset();
    return launchRun(std::move(run));
}

bool frmMain::launchRun(std::shared_ptr<Run> run) {
    if (mProcessing) {
        std::vector<std::u16string> findTexts;
        for (const auto& entry : *run->rows) findTexts.push_back(entry->FindWhat);
        mProcessing->beginRun(gSearchOnly, std::move(findTexts), run->mode == RunMode::SearchOnly);
    }
    run->workerRows = copyRows(*run->rows);
    run->messages = std::make_unique<UiThreadMessages>(mMessages, this);

    ParallelRunOptions options;
    options.jobs =
        documentsAtATime(mRunJobs, run->project.CurrentProject().DocumentsAtATime, std::thread::hardware_concurrency());
    options.settings.mode = run->mode;
    // A search lists its occurrences as the command line's does, so that its
    // saved results are that report. A preview lists every replacement: its
    // tree is all that "Replace ticked" may make, and the tree reads its lines
    // only as they are shown; the run that makes them lists every one too,
    // so that none it passes over is missing from its "not previewed" page.
    options.settings.listReplacements = run->mode != RunMode::Replace;
    if (run->mode == RunMode::Preview || run->approval) options.settings.listLimit = 0;
    options.settings.approval = run->approval;
    // LibreOffice for documents in older formats, when the user named one in the settings file.
    options.settings.soffice = fsPath(mSettings.value(QStringLiteral("LibreOffice"), QStringLiteral("soffice")));
    options.settings.allowRoundTripLoss = mOptions->allowRoundTripLoss();
    // A site that locks its documents with a house password of its own names
    // it in the environment (empty: none), never in a file in the clear.
    if (qEnvironmentVariableIsSet("TARNWICK_FALLBACK_PASSWORD"))
        options.settings.fallbackPassword = qEnvironmentVariable("TARNWICK_FALLBACK_PASSWORD").toStdU16String();
    if (options.settings.mode == RunMode::Replace) {
        try {
            options.settings.journal = journalForRun(mSettings, run->project.CurrentProject());
        } catch (const std::exception& e) {
            mMessages.message(1070, Buttons::Ok, {failureText(text::fromUtf8(e.what()))});
            return false;
        }
    }
    const bool scanFolder = run->project.CurrentProject().IsScanFolder;
    Run* state = run.get();
    mRun = std::move(run);
    lockForRun(true);
    state->thread = std::thread([this, state, options, scanFolder] {
        ParallelRunHooks hooks;
        hooks.planned = [this, state](int32_t totalFiles) {
            QMetaObject::invokeMethod(
                this, [state, totalFiles] { state->totalFiles = totalFiles; }, Qt::QueuedConnection);
        };
        // Queued from one worker at a time and in run order, so they arrive in run order.
        hooks.deliver = [this](const ReportEvent& event) {
            QMetaObject::invokeMethod(
                this, [this, event] { mWordConnector_FileStatusChanged(event); }, Qt::QueuedConnection);
        };
        ParallelRunResult result;
        try {
            result = runParallel(state->project, *state->workerRows, options, *state->messages, hooks);
        } catch (const std::exception& e) {
            RoutineLog("cmdStartReplacing_Click", Origin::Form, kWindow).fail(e);
        }
        if (options.settings.journal) options.settings.journal->finish();
        // A run stopped before its walk found a document was stopped, not empty.
        const bool noFiles = !result.planned || (scanFolder && result.totalFiles == 0 && !gCancelRun);
        const frmProcessingDocuments::RunEnd end{result.totalFiles, result.processedCount, gCancelRun, noFiles};
        state->finished = true;
        QMetaObject::invokeMethod(
            this, [this, end] { endRun(end); }, Qt::QueuedConnection);
    });
    return true;
}

void frmMain::mWordConnector_FileStatusChanged(const ReportEvent& event) {
    trap("mWordConnector_FileStatusChanged", kWindow, [&](RoutineLog& log) {
        // A window closed during the run is not opened again for late reports.
        if (!mRun || !mProcessing) return;
        log.step(10);
        event.restoreCounts(*mRun->rows);
        mProcessing->AddChangedFiles(qs(event.path), *mRun->rows, event.failed, qs(event.reason));
        mProcessing->recordReport(event);
        if (mRun->mode == RunMode::Preview && mPreview) mPreview->add(event);
        if (mRun->approval) fileNotPreviewed(event);
        log.step(20);
        mProcessing->setProgress(event.curFileCount, mRun->totalFiles, qs(event.path));
    });
}

void frmMain::endRun(const frmProcessingDocuments::RunEnd& end) {
    trap("cmdStartReplacing_Click", kWindow, [&](RoutineLog& log) {
        log.step(90);
        if (mRun && mRun->thread.joinable()) mRun->thread.join();
        if (mRun && mRun->mode == RunMode::Preview) previewEnded(std::move(mRun));
        mRun.reset();
        lockForRun(false);
        gNoFiles = end.noFiles;
        log.step(100);
        if (mProcessing) mProcessing->endRun(end);
        setStartButtonsEnabled(true);
        gSearchOnly = false;
    });
    emit runEnded();
    if (mExitAfterRun) {
        mnuExit_Click();
    } else if (mCloseAfterRun) {
        mCloseAfterRun = false;
        close();
    }
}

void frmMain::stopRunBeforeEnding() {
    if (!mRun) return;
    mRun->messages->quiet = true;
    gCancelRun = true;
    while (mRun && !mRun->finished) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (mRun && mRun->thread.joinable()) mRun->thread.join();
    mRun.reset();
}

bool frmMain::ValidateEntries() {
    bool ok = false;
    trap("ValidateEntries", kWindow, [&](RoutineLog& log) {
        auto text = [this](const char* name) {
            auto* edit = findChild<QLineEdit*>(QLatin1String(name));
            return edit ? edit->text() : QString();
        };
        auto focus = [this](const char* name) {
            auto* control = findChild<QWidget*>(QLatin1String(name));
            if (control && control->isEnabled()) control->setFocus();
        };
        auto selectAll = [this](const char* name) {
            if (auto* edit = findChild<QLineEdit*>(QLatin1String(name))) edit->selectAll();
        };
        auto checked = [this](const char* name) {
            auto* option = findChild<QAbstractButton*>(QLatin1String(name));
            return option && option->isChecked();
        };
        auto toFilesTab = [this] { mTabs->setCurrentIndex(1); };

        log.step(10);
        if (checked("optLoad(0)")) {
            const QString list = text("txtLoadsearch");
            if (list.isEmpty()) {
                mMessages.message(1011, Buttons::Ok);
                focus("btnFileName");
                return;
            }
            log.step(20);
            if (!QFileInfo(list).isFile()) {
                mDialogs.message(this, 1010, Icon::None, Buttons::Ok, {u16(list)});
                selectAll("txtLoadsearch");
                focus("txtLoadsearch");
                return;
            }
        } else if (mApp.Items().Count() == 0) {
            log.step(30);
            mMessages.message(1012, Buttons::Ok);
            focus("cmdAdd");
            return;
        }
        log.step(40);
        if (checked("optFileProcess(0)")) {
            const QString folder = text("txtStartFolder");
            if (folder.isEmpty()) {
                mMessages.message(1014, Buttons::Ok);
                toFilesTab();
                focus("cmdBrowse2");
                return;
            }
            log.step(50);
            const QFileInfo info(folder);
            if (!info.exists() || !info.isDir()) {
                mDialogs.message(this, info.exists() ? 1037 : 1013, Icon::Warning, Buttons::Ok, {u16(folder)});
                toFilesTab();
                selectAll("txtStartFolder");
                focus("cmdBrowse2");
                return;
            }
        } else {
            log.step(60);
            const QString names = text("txtGetFileName");
            if (names.isEmpty()) {
                mMessages.message(1011, Buttons::Ok);
                toFilesTab();
                focus("cmdBrowse3");
                return;
            }
            if (!QFileInfo(names).isFile()) {
                mDialogs.message(this, 1010, Icon::Warning, Buttons::Ok, {u16(names)});
                toFilesTab();
                selectAll("txtGetFileName");
                focus("cmdBrowse3");
                return;
            }
        }
        log.step(70);
        // A list file's rows are known only once the run reads it.
        if (!checked("optLoad(0)") && !rowsCanFind(mDialogs, this, mApp.Items())) return;
        ok = true;
    });
    return ok;
}

}  // namespace tarnwick::gui
