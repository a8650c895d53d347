#pragma once
// The window that follows a run and keeps its results: progress, the
// documents with occurrences (one line per row and place), those without,
// and those that failed with their reason. Its one button stops the run and
// later closes the window. The result trees sort by name or count, filter
// by a typed text, open a document or its folder, and the whole run can be
// saved to a file.
#include <QHash>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnwick {
class Entries;
struct ReportEvent;
}  // namespace tarnwick

namespace tarnwick::cli {
class RunReport;
}

namespace tarnwick::gui {

class SettingsStore;
class UserDialogs;

class frmProcessingDocuments : public QWidget {
    Q_OBJECT
public:
    frmProcessingDocuments(UserDialogs& dialogs, QWidget* owner);
    ~frmProcessingDocuments() override;

    int32_t ChangedFileCount = 0;
    int32_t mChangeCount = 0;

    // The texts of the current language file (gives cmdOK the Stop caption).
    void LoadLng();
    // Takes the size and place the user last gave the window from the store
    // (which outlives the window), and keeps them there when it closes.
    void rememberGeometryIn(SettingsStore& settings);
    // Keeps the size and place of the window, while shown, in that store.
    void keepGeometry();

    // A run begins: the results of an earlier one go, the Progress tab
    // shows, and the button stops. findTexts: the run's rows, in list order.
    // listsRecords: the saved results list each document's occurrences, as
    // the command line's report of a search does.
    void beginRun(bool searchOnly, std::vector<std::u16string> findTexts, bool listsRecords = false);
    // Files one report; failed and reason describe the document being reported
    // (the reason as the core gave it; the window shows it in its language).
    void AddChangedFiles(const QString& vFileName, const Entries& vEntries, bool failed, const QString& reason);
    void addChildNode(const QString& vFileName, const Entries& vEntries);
    // The report as the command line's report keeps it, for Save results.
    void recordReport(const ReportEvent& event);

    void setProgress(int32_t vCurFileCount, int32_t totalFiles, const QString& vFileName);
    // Bar full, final text, Close caption: a run that found nothing to process.
    void showNothingToProcess(int32_t totalFiles);
    void showFinalText(int32_t totalFiles);
    void showChangeTotal(bool searchOnly);
    void setCloseCaption();

    struct RunEnd {
        int32_t totalFiles = 0;      // what the run had found to process
        int32_t processedCount = 0;  // the engine's count of documents done
        bool stopped = false;        // the user stopped it
        bool noFiles = false;        // it found nothing to process
    };
    // The run has ended: the Progress tab says how, the warning goes, the
    // button closes and the results can be saved.
    void endRun(const RunEnd& end);

    void cmdOK_Click();
    void cmdCopyLog_Click();
    // Asks for a file and writes the whole run to it (.csv, .xlsx, .json).
    void cmdSaveResults_Click();
    // The report of the changed and unchanged documents (CR LF line ends).
    QString logText() const;
    void OPenDocument(QTreeWidgetItem* node);
    // The file of the current tree's current line, or its folder.
    void openCurrent(bool folder);

    // A page of its own after the result trees (a preview's tree); the window owns it.
    void addPage(QWidget* page, const QString& caption);
    void showPage(QWidget* page);

protected:
    void closeEvent(QCloseEvent* event) override;
    // A language switch while the window is open: its texts anew, the run's
    // progress, total and button state kept.
    void changeEvent(QEvent* event) override;

private:
    void buildControls();
    QTreeWidget* tree(const char* name, bool counts, bool wraps);
    QTreeWidgetItem* addRoot(QTreeWidget* tree, const QString& key);
    void showEndText();
    void showTabCaptions();
    // Widens the window until its tab bar shows every caption whole, without
    // scrolling; a wider window stays as it is.
    void fitTabs();
    // A failure's reason in the window's language, on its node and in the tooltips.
    void showReason(QTreeWidgetItem* reasonNode);
    void showReasons();
    void clearResults();
    void filter(QTreeWidgetItem* file) const;
    void filterAll();
    void openFile(const QString& path, bool folder);

    UserDialogs& mDialogs;
    SettingsStore* mSettings = nullptr;
    QTabWidget* mTabs = nullptr;
    QLabel* mDocChanged = nullptr;
    QLabel* mChangesMade = nullptr;
    QLabel* mWarning = nullptr;
    QProgressBar* mBar = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCopyLog = nullptr;
    QPushButton* mSaveResults = nullptr;
    QLineEdit* mFilter = nullptr;
    QAction* mOpen = nullptr;
    QAction* mOpenFolder = nullptr;
    QTreeWidget* mChanged = nullptr;
    QTreeWidget* mNotChanged = nullptr;
    QTreeWidget* mErrors = nullptr;
    // File nodes by key (the reported path), one table per tree.
    QHash<QTreeWidget*, QHash<QString, QTreeWidgetItem*>> mKeys;
    // Each file node's place in the order of the reports, which the log
    // keeps however the trees are sorted.
    int mFiled = 0;
    bool mSearchOnly = false;
    std::unique_ptr<cli::RunReport> mReport;
    std::vector<std::u16string> mFindTexts;
    std::optional<RunEnd> mEnded;

    // What the progress texts last showed, so a language switch can show it again.
    enum class Progress { Connecting, Document, Final };
    Progress mProgressShown = Progress::Connecting;
    int32_t mCurrentFile = 0;
    int32_t mTotalFiles = 0;
    QString mCurrentName;
    bool mTotalShown = false;
    bool mTotalSearchOnly = false;
    bool mClosing = false;
};

}  // namespace tarnwick::gui
