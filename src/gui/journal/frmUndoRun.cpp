/*
 * Shows the documents of the last journalled run and undoes that run on a worker thread. The
 * constructor finds the run and showRun reads its journal entries. showState draws either the
 * waiting list or, once the undo has ended, each document's outcome; it works from stored state
 * only, so a language switch can redraw it. cmdUndo_Click copies the run into the thread, whose
 * result comes back to showResult on the window's thread by a queued call. While the thread runs,
 * closing is refused, and the destructor joins it.
 */
#include "gui/journal/frmUndoRun.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Utf.h"
#include "gui/FailureText.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "run/NativePath.h"

namespace tarnwick::gui {
namespace {

// Reads key from the frmUndoRun section and fills its placeholders with args in order.
QString text(const char* key, const std::vector<std::u16string>& args = {}) {
    return qs(fillPlaceholders(ReadLngValue("frmUndoRun", key), args));
}

QString pathText(const std::string& bytes) {
    return qs(nativeBytesToText(bytes));
}

}  // namespace

frmUndoRun::frmUndoRun(QWidget* parent, const std::filesystem::path& root) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUndoRun"));
    auto* layout = new QVBoxLayout(this);
    mSummary = new QLabel;
    mSummary->setObjectName(QStringLiteral("lblRun"));
    mSummary->setWordWrap(true);
    mDocuments = new QTreeWidget;
    mDocuments->setObjectName(QStringLiteral("lstDocuments"));
    mDocuments->setColumnCount(2);
    mDocuments->setRootIsDecorated(false);
    // By document, whatever order the run's jobs changed them in; a click on a heading sorts otherwise.
    mDocuments->setSortingEnabled(true);
    mDocuments->sortByColumn(0, Qt::AscendingOrder);
    mDocuments->header()->setStretchLastSection(true);
    mUndo = new QPushButton;
    mUndo->setObjectName(QStringLiteral("cmdUndo"));
    mClose = new QPushButton;
    mClose->setObjectName(QStringLiteral("cmdClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mUndo);
    buttons->addWidget(mClose);
    layout->addWidget(mSummary);
    layout->addWidget(mDocuments);
    layout->addLayout(buttons);
    resize(720, 420);
    connect(mUndo, &QPushButton::clicked, this, &frmUndoRun::cmdUndo_Click);
    connect(mClose, &QPushButton::clicked, this, &QDialog::close);

    // showRun must come before LoadLng, because LoadLng's showState draws the entries that showRun
    // read.
    mRun = findJournalRun("last", root);
    showRun();
    LoadLng();
}

frmUndoRun::~frmUndoRun() {
    // Blocks until the worker has returned. mThread stays joinable from the start of the undo
    // until here, which is also what keeps cmdUndo_Click from starting a second undo.
    if (mThread.joinable()) mThread.join();
}

void frmUndoRun::LoadLng() {
    setWindowTitle(text("frmUndoRun.caption"));
    mDocuments->setHeaderLabels({text("colDocument.caption"), text("colStatus.caption")});
    mUndo->setText(text("cmdUndo.caption"));
    mClose->setText(text("cmdClose.caption"));
    showState();
}

void frmUndoRun::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) LoadLng();
    QDialog::changeEvent(event);
}

void frmUndoRun::showRun() {
    mEntries.clear();
    mListFailure.clear();
    // Without a run there is nothing to undo, and showState shows only lblNoRun.
    if (!mRun) {
        mUndo->setEnabled(false);
        return;
    }
    try {
        mEntries = readJournalEntries(mRun->folder);
    } catch (const std::exception& e) {
        // A journal that cannot be read leaves mEntries empty and its message for showState.
        mListFailure = text::fromUtf8(e.what());
    }
}

// Everything shown comes from what is known of the run and its undo, so a
// language switch shows the same state in the new language.
void frmUndoRun::showState() {
    mDocuments->clear();
    if (!mRun) {
        mSummary->setText(text("lblNoRun.caption"));
        return;
    }
    if (mResult) {
        // putBack counts every document not Left, i.e. restored or already as before.
        int putBack = 0;
        for (const UndoDocument& d : mResult->documents) {
            // Starts from the document's reason; the two statuses that mean the document is back
            // replace it.
            QString status = qs(failureText(d.reason));
            if (d.status == UndoStatus::Restored) status = text("stRestored");
            if (d.status == UndoStatus::AlreadyAsBefore) status = text("stAlready");
            putBack += d.status != UndoStatus::Left;
            new QTreeWidgetItem(mDocuments, {d.path.empty() ? QString() : pathText(d.path), status});
        }
        // Example: three documents, two restored and one left, give putBack 2, and "msgDone" is
        // filled with 2 and 3 in its third and fourth places, the first two being empty.
        mSummary->setText(text("msgDone", {u"", u"", text::fromUtf8(std::to_string(putBack)),
                                           text::fromUtf8(std::to_string(mResult->documents.size()))}));
    } else {
        // A damaged entry shows its damage in place of the document's path.
        for (const JournalEntry& entry : mEntries)
            new QTreeWidgetItem(
                mDocuments,
                {entry.damage.empty() ? pathText(entry.document) : qs(failureText(entry.damage)), text("stWaiting")});
        // Precedence: a failed undo, then an unreadable journal, then an undo in progress, then
        // the run's own summary.
        if (!mFailure.empty())
            mSummary->setText(text("msgFailed", {failureText(mFailure)}));
        else if (!mListFailure.empty())
            mSummary->setText(text("msgFailed", {failureText(mListFailure)}));
        else if (undoing())
            mSummary->setText(text("msgUndoing"));
        else
            mSummary->setText(text(
                "lblRun.caption",
                {nativeBytesToText(mRun->source.path), std::u16string(text::fromUtf8(std::to_string(mRun->documents))),
                 u16(QDateTime::fromSecsSinceEpoch(mRun->started).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))}));
    }
    mDocuments->resizeColumnToContents(0);
}

void frmUndoRun::cmdUndo_Click() {
    // Nothing happens without a run, or when an undo has already started in this window. mUndo is
    // never enabled again, so a run is undone at most once per window.
    if (!mRun || mThread.joinable()) return;
    mUndo->setEnabled(false);
    mClose->setEnabled(false);
    mSummary->setText(text("msgUndoing"));
    // A copy, so the thread never reads mRun while the window's thread may use it.
    const JournalRun run = *mRun;
    mThread = std::thread([this, run] {
        UndoResult result;
        std::u16string failure;
        try {
            result = undoRun(run);
        } catch (const std::exception& e) {
            failure = text::fromUtf8(e.what());
        }
        // Queued, so showResult runs on the window's thread, the only one that touches widgets;
        // result and failure are copied into the call.
        QMetaObject::invokeMethod(
            this, [this, result, failure] { showResult(result, failure); }, Qt::QueuedConnection);
    });
}

void frmUndoRun::showResult(const UndoResult& result, const std::u16string& failure) {
    // undoing() turns false here, though the thread stays joinable until the destructor.
    mDone = true;
    mClose->setEnabled(true);
    if (failure.empty())
        mResult = result;
    else
        mFailure = failure;
    showState();
    emit undoFinished();
}

void frmUndoRun::closeEvent(QCloseEvent* event) {
    // An undo in progress finishes first: its window stays until then.
    if (undoing()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmUndoRun::reject() {
    // Escape arrives here rather than at closeEvent, so it too is refused during an undo.
    if (!undoing()) QDialog::reject();
}

}  // namespace tarnwick::gui
