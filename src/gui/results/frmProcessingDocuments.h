#pragma once
// The window that follows a run and keeps its results: progress, the
// documents with occurrences (one line per row and place), those without,
// and those that failed with their reason. Its one button stops the run and
// later closes the window.
#include <QHash>
#include <QString>
#include <QWidget>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace tarnwick {
class Entries;
}

namespace tarnwick::gui {

class UserDialogs;

class frmProcessingDocuments : public QWidget {
    Q_OBJECT
public:
    frmProcessingDocuments(UserDialogs& dialogs, QWidget* owner);

    int32_t ChangedFileCount = 0;
    int32_t mChangeCount = 0;

    // The texts of the current language file (gives cmdOK the Stop caption).
    void LoadLng();

    // Files one report; failed and reason describe the document being reported.
    void AddChangedFiles(const QString& vFileName, const Entries& vEntries, bool failed, const QString& reason);
    void addChildNode(const QString& vFileName, const Entries& vEntries);

    void setProgress(int32_t vCurFileCount, int32_t totalFiles, const QString& vFileName);
    // Bar full, final text, Close caption: a run that found nothing to process.
    void showNothingToProcess(int32_t totalFiles);
    void showFinalText(int32_t totalFiles);
    void showChangeTotal(bool searchOnly);
    void setCloseCaption();

    void cmdOK_Click();
    void cmdCopyLog_Click();
    // The report of the changed and unchanged documents (CR LF line ends).
    QString logText() const;
    void OPenDocument(QTreeWidgetItem* node);

    // A page of its own after the result trees (a preview's tree); the window owns it.
    void addPage(QWidget* page, const QString& caption);
    void showPage(QWidget* page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    QTreeWidget* tree(const char* name);
    QTreeWidgetItem* addRoot(QTreeWidget* tree, const QString& key);

    UserDialogs& mDialogs;
    QTabWidget* mTabs = nullptr;
    QLabel* mDocChanged = nullptr;
    QLabel* mChangesMade = nullptr;
    QLabel* mWarning = nullptr;
    QProgressBar* mBar = nullptr;
    QPushButton* mOK = nullptr;
    QPushButton* mCopyLog = nullptr;
    QTreeWidget* mChanged = nullptr;
    QTreeWidget* mNotChanged = nullptr;
    QTreeWidget* mErrors = nullptr;
    // File nodes by key (the reported path), one table per tree.
    QHash<QTreeWidget*, QHash<QString, QTreeWidgetItem*>> mKeys;
};

}  // namespace tarnwick::gui
