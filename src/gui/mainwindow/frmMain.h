#pragma once
// The main window: the toolbar, the three working tabs, the two start
// buttons and the status bar around them; the current project (its file,
// the title and the modified mark), the recent-files menu and the language.
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "gui/GuiMessages.h"
#include "gui/UserDialogs.h"
#include "gui/desktop/RecentFiles.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/help/frmHelp.h"
#include "gui/results/PreviewPanel.h"
#include "gui/results/frmProcessingDocuments.h"
#include "project/ProjectFile.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QTabWidget;
class QToolBar;

namespace tarnwick {
class Approval;
struct ReportEvent;
}  // namespace tarnwick

namespace tarnwick::gui {

class FileTab;

class HintTracker;
class OptionTab;
class ReplacementTab;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // commandLine: a project file to open once the defaults file is read.
    frmMain(UserDialogs& dialogs, SettingsStore& settings, const QString& commandLine = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    Application& app() { return mApp; }
    ReplacementTab& replacementTab() { return *mReplacement; }

    // Modified: a change outside the list since the project was last read or
    // written, or the list's history away from where it was then.
    bool IsModified() const { return mIsModified; }
    void setIsModified(bool modified);
    void SetCaption();
    const QString& ProjectPath() const { return mProjectPath; }
    const QString& DisplayName() const { return mDisplayName; }

    // Copies the controls into the project settings and writes the project
    // file at path, or the defaults file when path is empty. On failure the
    // reason is in *why when given.
    bool SaveProject(const QString& path = {}, std::string* why = nullptr);
    // Reads the project file at path, or the defaults file when path is
    // empty. Anything but Loaded changes nothing; on Failed the reason is in
    // *why when given.
    ProjectLoadOutcome LoadProject(const QString& path = {}, std::string* why = nullptr);
    // Save (false) or Save As (true); false when the user cancelled or the
    // file could not be written (which the user is told).
    bool Save(bool saveAs);
    // Opens a project file (asks for one when path is empty), after the
    // unsaved-changes question.
    void OpenProject(const QString& path = {});
    // A project that a later start of the program handed over (empty: none,
    // the window only comes to the front), opened as Open opens one.
    void openHandedOver(const QString& path);
    // File > New: an empty, untitled project, after the unsaved-changes question.
    void mnuNew_Click();

    // The answer to the unsaved-changes question (message 1004).
    enum class SetAside {
        Go,         // nothing was unsaved, or the project has been saved
        Discarded,  // the user chose not to save
        Stay,       // the user cancelled, or saving did not happen
    };
    // Asks whether to save a modified project before it is replaced or the
    // program ends; an unmodified project asks nothing.
    SetAside askToSaveChanges();

    // The texts of the current language file.
    void LoadLng();

    // Shows the window with the size, place and maximised state it was left
    // in; maximised the first time.
    void showAsLeft();
    // Keeps the size and place of this window and of the processing window.
    void keepGeometries();

    void GetMRUFileList();
    void SaveMRUFileList(const QString& path);
    void mnuDefRF_Click(const QString& path);

    void mnuImportList_Click();
    void mnuExportList_Click();
    void mnuChangeLanguage_Click();
    void mnuExit_Click();
    // File > Undo Last Run: the last journalled run's documents, and its undo.
    void mnuUndoLastRun_Click();

    // --- run control ---------------------------------------------------------
    void cmdStartReplacing_Click();
    void cmdStartSearching_Click();
    void mnuStartProcessing_Click();
    // A replacing run that saves nothing and lists every replacement with a
    // tick box in the processing window; Replace ticked there makes the ticked ones.
    void cmdStartPreview_Click();
    void cmdReplaceTicked_Click();
    bool ValidateEntries();
    bool isRunning() const { return mRun != nullptr; }
    // The processing window, while it exists.
    frmProcessingDocuments* processingWindow() const { return mProcessing; }
    // The processing window's preview page, while it exists.
    PreviewPanel* previewPanel() const { return mPreview; }
    // The manual's window, once Help has opened it.
    frmHelp* helpWindow() const { return mHelp; }
    // How many workers a run uses; all cores unless set.
    void setRunJobs(unsigned jobs) { mRunJobs = jobs; }

signals:
    // Exit ends the program at once, without the close request.
    void exitRequested();
    // A run has ended and the start buttons are enabled again.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    // A language switch (or Qt's translations changing) shows the new texts.
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildMenus();
    void buildEditMenu();
    void showListForHistory();
    void showModified();
    // Files from a file manager: a project, a folder or document list, a list to import.
    void acceptFileDrops();
    bool takesDrop(const QMimeData* data) const;
    // Imports the list file at path into the grid, as one step of the list's
    // history; the unsaved-changes question has been asked.
    void importList(const QString& path);
    void buildToolbar();
    void buildBody();
    void buildStatusBar();
    void watchHints();
    void readControls();
    void showProject();
    void openNextHandedOver();
    // Reads a project file the user chose; shows why when it cannot be read.
    void openProjectFile(const QString& path);
    // Message `number` about the file at path, with the reason on a line of its own.
    void reportFailure(int number, const QString& path, const std::string& why);
    void mnuHelp1_Click();
    void mnuHomePage_Click();
    frmProcessingDocuments& processingWindowLoaded();
    bool startRun();
    // A replacing run over what the shown preview read, making only what approval allows.
    bool startApprovedRun(std::shared_ptr<const Approval> approval);
    // The confirmation before a run; false unless the user answered Yes.
    bool confirmRun();
    void mWordConnector_FileStatusChanged(const ReportEvent& event);
    void endRun(const frmProcessingDocuments::RunEnd& end);
    void lockForRun(bool locked);
    void setStartButtonsEnabled(bool enabled);
    void stopRunBeforeEnding();

    UserDialogs& mDialogs;
    SettingsStore& mSettings;
    RecentFiles mRecent;
    Application mApp;
    GuiMessages mMessages;

    QString mProjectPath;
    QString mDisplayName;
    QString mTitleText;
    bool mIsModified = false;
    bool mChangedOutsideList = false;
    bool mEndingAtOnce = false;

    QToolBar* mToolbar = nullptr;
    QTabWidget* mTabs = nullptr;
    ReplacementTab* mReplacement = nullptr;
    FileTab* mFiles = nullptr;
    OptionTab* mOptions = nullptr;
    QLabel* mHintPanel = nullptr;
    HintTracker* mHints = nullptr;
    QMenu* mRecentMenu = nullptr;

    struct Run;
    std::shared_ptr<Run> mRun;
    // False when the run could not start (its journal could not be made).
    bool launchRun(std::shared_ptr<Run> run);
    // The preview's pages of the processing window (frmMainPreview.cpp).
    void addPreviewPage(frmProcessingDocuments& window);
    void previewEnded(std::shared_ptr<Run> run);
    void fileNotPreviewed(const ReportEvent& event);
    // Closes the processing window without stopping anything, for a fresh one.
    void dropProcessingWindow();
    QPointer<frmProcessingDocuments> mProcessing;
    // The commands a run has locked, enabled again at its end.
    std::vector<QPointer<QAction>> mLockedActions;
    // The preview's page while its window exists, and the run it shows (its list
    // and project, which the replacing run it approves takes again).
    QPointer<PreviewPanel> mPreview;
    // The replacements an approved run met that the preview did not show.
    QPointer<PreviewPanel> mNotPreviewed;
    std::shared_ptr<Run> mPreviewed;
    // The run about to start is a preview.
    bool mPreviewNext = false;
    QPointer<QWidget> mUndoRun;
    QPointer<frmHelp> mHelp;
    unsigned mRunJobs = 0;
    // A close or Exit asked for during a run, carried out when it has ended.
    bool mCloseAfterRun = false;
    bool mExitAfterRun = false;
    // Projects handed over that wait for their turn.
    QStringList mHandedOver;
    bool mOpeningHandedOver = false;
};

}  // namespace tarnwick::gui
