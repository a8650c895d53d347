#pragma once
// File > Undo Last Run: the documents the last journalled run changed, and
// the undo of that run (run/RunUndo.h) on a thread of its own, so the main
// window stays usable; each document then shows what became of it.
#include <QDialog>
#include <optional>
#include <thread>

#include "run/RunJournal.h"
#include "run/RunUndo.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace tarnwick::gui {

class frmUndoRun : public QDialog {
    Q_OBJECT
public:
    // root: where the journals are (the user's journal folder by default).
    explicit frmUndoRun(QWidget* parent = nullptr, const std::filesystem::path& root = journalRoot());
    // Waits for an undo in progress: a document is never left half way.
    ~frmUndoRun() override;

    void LoadLng();
    // Starts the undo (the Undo button).
    void cmdUndo_Click();
    bool undoing() const { return mThread.joinable() && !mDone; }

signals:
    // The undo has ended and its results are shown.
    void undoFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A language switch reaches the window while it is open, whatever it shows.
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    // Reads the run's documents from its journal.
    void showRun();
    void showState();
    void showResult(const UndoResult& result, const std::u16string& failure);

    std::optional<JournalRun> mRun;
    std::vector<JournalEntry> mEntries;
    std::u16string mListFailure;        // the journal could not be read
    std::optional<UndoResult> mResult;  // the undo has ended
    std::u16string mFailure;            // the undo failed as a whole
    QLabel* mSummary = nullptr;
    QTreeWidget* mDocuments = nullptr;
    QPushButton* mUndo = nullptr;
    QPushButton* mClose = nullptr;
    std::thread mThread;
    bool mDone = false;
};

}  // namespace tarnwick::gui
