// The main window's project: saving and loading the project file and the
// defaults file, the title, and the recent-files menu.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <memory>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/FileTab.h"
#include "gui/mainwindow/MainTexts.h"
#include "gui/mainwindow/OptionTab.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "project/ProjectFile.h"

namespace tarnwick::gui {
namespace {

// Moves the project between the main window's three tabs and the project file, and keeps the
// project path, title and recent-files menu in step with what was last read or written.
// readControls copies the tabs into the application's current project before each save, and
// showProject copies it back out after a load or New. Open, New and the recent-files menu first go
// through askToSaveChanges, which may save through Save and SaveProject. Projects handed over from
// outside queue in mHandedOver and are opened one at a time through OpenProject, waiting while a
// run or a modal dialog is active.
constexpr const char* kWindow = "frmMain";
QString projectFilter() {
    return fileFilter(u"filterProject", "*.mfs");
}

// The text after the last "." (the whole path when there is none).
QString extensionOf(const QString& path) {
    // With no dot, lastIndexOf gives -1 and mid(0) returns the whole path; "a/b.mfs" gives "mfs",
    // while "c/x.y/file" gives "y/file".
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

}  // namespace

void frmMain::readControls() {
    // Writes into the live project by reference, so a save stores what the tabs show at that
    // moment.
    clsProjectWord& project = mApp.CurrentProject();
    mReplacement->saveInto(project);
    mFiles->saveInto(project);
    mOptions->saveInto(project);
}

void frmMain::showProject() {
    const clsProjectWord project = mApp.CurrentProject();
    mOptions->showFrom(project);
    mFiles->showFrom(project);
    mReplacement->showFrom(project);
}

bool frmMain::SaveProject(const QString& path, std::string* why) {
    bool saved = false;
    trap("SaveProject", kWindow, [&](RoutineLog& log) {
        log.step(10);
        readControls();
        log.step(20);
        // An empty path writes the defaults file instead of a project file; an exception caught by
        // trap leaves saved false.
        saved = SaveProjectFile(path.isEmpty() ? defaultsFilePath() : fsPath(path), mApp, why);
    });
    return saved;
}

ProjectLoadOutcome frmMain::LoadProject(const QString& path, std::string* why) {
    auto outcome = ProjectLoadOutcome::Failed;
    trap("LoadProject", kWindow, [&](RoutineLog& log) {
        log.step(10);
        ReplacementTab& tab = *mReplacement;
        ProjectGrid grid{tab.LastItemNumber(), [&tab] { tab.clearGrid(); },
                         [&tab](Entry& entry) { tab.SetItemInGrid(entry); }};
        log.step(20);
        // An empty path reads the defaults file. On any outcome but Loaded, the tabs are not
        // redrawn, the undo history is kept and the modified mark stays.
        outcome = LoadProjectFile(path.isEmpty() ? defaultsFileToRead() : fsPath(path), mApp, &grid, why);
        if (outcome != ProjectLoadOutcome::Loaded) return;
        log.step(30);
        showProject();
        // Undo never reaches back into the project that was there before.
        mReplacement->history().forget();
        setIsModified(false);
    });
    return outcome;
}

void frmMain::reportFailure(int number, const QString& path, const std::string& why) {
    mDialogs.plainText(this,
                       messageWithArgs(number, {u16(path)}) + QStringLiteral("\n\n") + QString::fromStdString(why),
                       Icon::Warning);
}

frmMain::SetAside frmMain::askToSaveChanges() {
    // Go means carry on, Discarded means carry on without saving, and Stay covers Cancel, a closed
    // dialog and a failed save; callers stop only on Stay.
    if (!mIsModified) return SetAside::Go;
    switch (mDialogs.message(this, 1004, Icon::Question, Buttons::YesNoCancel)) {
        case Answer::Yes:
            return Save(false) ? SetAside::Go : SetAside::Stay;
        case Answer::No:
            return SetAside::Discarded;
        default:
            return SetAside::Stay;
    }
}

bool frmMain::Save(bool saveAs) {
    bool saved = false;
    trap("Save", kWindow, [&](RoutineLog& log) {
        log.step(10);
        QString target = mProjectPath;
        if (saveAs || mProjectPath.isEmpty()) {
            QString chosen = mDialogs.saveFileName(
                this, mainText(saveAs ? u"dlgSaveProjectAs.caption" : u"dlgSaveProject.caption"), projectFilter());
            if (chosen.isEmpty()) return;
            log.step(20);
            // Open takes only .mfs files: a bare name gets the extension, so
            // that the project can be opened again.
            if (QFileInfo(chosen).suffix().isEmpty())
                chosen += chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("mfs") : QStringLiteral(".mfs");
            // Asked after the extension is added, so it checks the file that will actually be
            // written.
            if (QFileInfo::exists(chosen) &&
                mDialogs.message(this, 1005, Icon::Question, Buttons::YesNo) != Answer::Yes)
                return;
            target = chosen;
        }
        log.step(30);
        // A project that could not be written keeps its mark and its former
        // file, so the next Save asks again.
        std::string why;
        if (!SaveProject(target, &why)) {
            reportFailure(1062, target, why);
            return;
        }
        log.step(40);
        // The recent list is recorded only when the file changes, so repeated saves to the same
        // file leave the menu alone.
        if (target != mProjectPath) SaveMRUFileList(target);
        mProjectPath = target;
        mDisplayName = afterLastSeparator(mProjectPath);
        setIsModified(false);
        saved = true;
    });
    return saved;
}

void frmMain::OpenProject(const QString& path) {
    trap("OpenProject", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (askToSaveChanges() == SetAside::Stay) return;
        const QString chosen =
            path.isEmpty() ? mDialogs.openFileName(this, mainText(u"dlgOpenProject.caption"), projectFilter()) : path;
        if (chosen.isEmpty()) return;
        log.step(20);
        // The comparison is case-sensitive: "plan.MFS" is refused with message 1023.
        if (extensionOf(chosen) != QLatin1String("mfs")) {
            mDialogs.message(this, 1023, Icon::Warning, Buttons::Ok);
            return;
        }
        log.step(30);
        openProjectFile(chosen);
    });
}

void frmMain::openHandedOver(const QString& path) {
    // Clears only the minimized bit and keeps the other state bits, so a maximized window comes
    // back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    if (path.isEmpty()) return;
    mHandedOver.append(path);
    openNextHandedOver();
}

void frmMain::openNextHandedOver() {
    // One question at a time: a project that comes while another is asked
    // about waits, and none replaces the project of a run or one that a
    // dialog is still working on.
    if (mOpeningHandedOver || mHandedOver.isEmpty()) return;
    if (isRunning()) {
        // UniqueConnection stops hand-overs that arrive during one run from connecting twice.
        // Queued, it runs only after endRun has finished, including its exit or close handling.
        connect(this, &frmMain::runEnded, this, &frmMain::openNextHandedOver,
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
        return;
    }
    if (QApplication::activeModalWidget()) {
        // Polls every 300 ms until no modal dialog is open.
        QTimer::singleShot(300, this, &frmMain::openNextHandedOver);
        return;
    }
    // The flag covers the loop because OpenProject's dialogs run nested event loops. A hand-over
    // arriving there only appends its path, and the loop below then picks it up.
    mOpeningHandedOver = true;
    while (!mHandedOver.isEmpty()) OpenProject(mHandedOver.takeFirst());
    mOpeningHandedOver = false;
}

void frmMain::openProjectFile(const QString& path) {
    // Title, project path and recent files follow only a project that was read.
    std::string why;
    const ProjectLoadOutcome outcome = LoadProject(path, &why);
    // A missing file is reported with message 1008's text in place of the loader's reason.
    if (outcome == ProjectLoadOutcome::NotFound) why = messageWithArgs(1008, {}).toStdString();
    if (outcome != ProjectLoadOutcome::Loaded) {
        reportFailure(1061, path, why);
        return;
    }
    // Runs only after a successful load, so a failed open leaves the title, path and recent list
    // unchanged.
    SaveMRUFileList(path);
    mProjectPath = path;
    mDisplayName = afterLastSeparator(path);
    SetCaption();
}

void frmMain::mnuNew_Click() {
    trap("mnuNew_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (askToSaveChanges() == SetAside::Stay) return;
        log.step(20);
        clsProjectWord empty;
        // The list of a new project is typed into the grid.
        empty.IsGrid = true;
        mApp.CurrentProject() = empty;
        mApp.setItems(std::make_unique<Entries>());
        mReplacement->clearGrid();
        // LastItemNumber returns a reference, so this restarts the grid's item numbering at zero.
        mReplacement->LastItemNumber() = 0;
        showProject();
        log.step(30);
        mProjectPath.clear();
        mDisplayName = messageWithArgs(1020, {});
        mReplacement->history().forget();
        setIsModified(false);
    });
}

void frmMain::GetMRUFileList() {
    trap("GetMRUFileList", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mRecentMenu->clear();
        const QStringList paths = mRecent.shown();
        if (paths.isEmpty()) {
            mRecentMenu->addAction(mainText(u"mnuDefRF.caption"))->setObjectName(QStringLiteral("mnuDefRF(0)"));
            return;
        }
        log.step(20);
        for (int i = 0; i < paths.size(); ++i) {
            QString shown = paths[i];
            // Doubling "&" stops Qt from treating it as a mnemonic, so "R&D.mfs" shows as written,
            // while the leading "&1" makes the digit the shortcut.
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = mRecentMenu->addAction(QStringLiteral("&%1    %2").arg(i + 1).arg(shown));
            item->setObjectName(QStringLiteral("mnuDefRF(%1)").arg(i));
            item->setData(paths[i]);
            const QString target = paths[i];
            // Each lambda captures its own copy of the path, so every menu item opens its own
            // file.
            connect(item, &QAction::triggered, this, [this, target] { mnuDefRF_Click(target); });
        }
    });
}

void frmMain::SaveMRUFileList(const QString& path) {
    trap("SaveMRUFileList", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mRecent.record(path);
        log.step(20);
        GetMRUFileList();
    });
}

void frmMain::mnuDefRF_Click(const QString& path) {
    trap("mnuDefRF_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (path.isEmpty()) return;
        // For a missing file the user may drop it from the list; either way nothing opens and no
        // save is offered.
        if (!QFileInfo::exists(path)) {
            if (mDialogs.message(this, 1063, Icon::Warning, Buttons::YesNo, {u16(path)}) == Answer::Yes) {
                mRecent.remove(path);
                GetMRUFileList();
            }
            return;
        }
        log.step(20);
        // Existence is checked first, so an outdated entry never triggers the save question.
        if (askToSaveChanges() == SetAside::Stay) return;
        openProjectFile(path);
    });
}

}  // namespace tarnwick::gui
