#include "gui/journal/frmUndoRun.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "base/Utf.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"
#include "run/NativePath.h"

namespace tarnwick::gui {
namespace {

QString text(const char* key, const std::vector<std::u16string>& args = {}) {
    return qs(fillPlaceholders(ReadLngValue("frmUndoRun", key), args));
}

QString pathText(const std::string& bytes) {
    return qs(nativeBytesToText(bytes));
}

// The core's reasons are in English; the one every user meets is translated.
QString reasonText(const std::u16string& reason) {
    return reason == kChangedAfterRun ? text("stChanged") : qs(reason);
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

    mRun = findJournalRun("last", root);
    LoadLng();
    showRun();
}

frmUndoRun::~frmUndoRun() {
    if (mThread.joinable()) mThread.join();
}

void frmUndoRun::LoadLng() {
    setWindowTitle(text("frmUndoRun.caption"));
    mDocuments->setHeaderLabels({text("colDocument.caption"), text("colStatus.caption")});
    mUndo->setText(text("cmdUndo.caption"));
    mClose->setText(text("cmdClose.caption"));
}

void frmUndoRun::showRun() {
    mDocuments->clear();
    if (!mRun) {
        mSummary->setText(text("lblNoRun.caption"));
        mUndo->setEnabled(false);
        return;
    }
    const QString started =
        QDateTime::fromSecsSinceEpoch(mRun->started).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    mSummary->setText(
        text("lblRun.caption", {nativeBytesToText(mRun->source.path),
                                std::u16string(text::fromUtf8(std::to_string(mRun->documents))), u16(started)}));
    try {
        for (const JournalEntry& entry : readJournalEntries(mRun->folder))
            new QTreeWidgetItem(
                mDocuments, {entry.damage.empty() ? pathText(entry.document) : qs(entry.damage), text("stWaiting")});
    } catch (const std::exception& e) {
        mSummary->setText(text("msgFailed", {text::fromUtf8(e.what())}));
    }
    mDocuments->resizeColumnToContents(0);
}

void frmUndoRun::cmdUndo_Click() {
    if (!mRun || mThread.joinable()) return;
    mUndo->setEnabled(false);
    mClose->setEnabled(false);
    mSummary->setText(text("msgUndoing"));
    const JournalRun run = *mRun;
    mThread = std::thread([this, run] {
        UndoResult result;
        QString failure;
        try {
            result = undoRun(run);
        } catch (const std::exception& e) {
            failure = QString::fromStdString(e.what());
        }
        QMetaObject::invokeMethod(
            this, [this, result, failure] { showResult(result, failure); }, Qt::QueuedConnection);
    });
}

void frmUndoRun::showResult(const UndoResult& result, const QString& failure) {
    mDone = true;
    mClose->setEnabled(true);
    if (!failure.isEmpty()) {
        mSummary->setText(text("msgFailed", {u16(failure)}));
    } else {
        mDocuments->clear();
        int putBack = 0;
        for (const UndoDocument& d : result.documents) {
            QString status = reasonText(d.reason);
            if (d.status == UndoStatus::Restored) status = text("stRestored");
            if (d.status == UndoStatus::AlreadyAsBefore) status = text("stAlready");
            putBack += d.status != UndoStatus::Left;
            new QTreeWidgetItem(mDocuments, {d.path.empty() ? QString() : pathText(d.path), status});
        }
        mDocuments->resizeColumnToContents(0);
        mSummary->setText(text("msgDone", {u"", u"", text::fromUtf8(std::to_string(putBack)),
                                           text::fromUtf8(std::to_string(result.documents.size()))}));
    }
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
    if (!undoing()) QDialog::reject();
}

}  // namespace tarnwick::gui
