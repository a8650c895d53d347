// The main window's project: saving and loading the project file and the
// defaults file, the title, and the recent-files menu.
#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/FileTab.h"
#include "gui/mainwindow/OptionTab.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "project/ProjectFile.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";
const QString kProjectFilter = QStringLiteral("Marrowfin-Word Setting File (*.mfs)");

// The text after the last "." (the whole path when there is none).
QString extensionOf(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1);
}

}  // namespace

void frmMain::readControls() {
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

bool frmMain::SaveProject(const QString& path) {
    bool saved = false;
    trap("SaveProject", kWindow, [&](RoutineLog& log) {
        log.step(10);
        readControls();
        log.step(20);
        saved = SaveProjectFile(path.isEmpty() ? defaultsFilePath() : fsPath(path), mApp);
    });
    return saved;
}

void frmMain::LoadProject(const QString& path) {
    trap("LoadProject", kWindow, [&](RoutineLog& log) {
        log.step(10);
        ReplacementTab& tab = *mReplacement;
        ProjectGrid grid{tab.LastItemNumber(), [&tab] { tab.clearGrid(); },
                         [&tab](Entry& entry) { tab.SetItemInGrid(entry); }};
        log.step(20);
        const auto outcome = LoadProjectFile(path.isEmpty() ? defaultsFileToRead() : fsPath(path), mApp, &grid);
        if (outcome != ProjectLoadOutcome::Loaded) return;
        log.step(30);
        showProject();
        setIsModified(false);
    });
}

bool frmMain::Save(bool saveAs) {
    bool saved = false;
    trap("Save", kWindow, [&](RoutineLog& log) {
        log.step(10);
        QString target = mProjectPath;
        if (saveAs || mProjectPath.isEmpty()) {
            const QString chosen = mDialogs.saveFileName(
                this, saveAs ? tr("Save As Marrowfin-Word File") : tr("Save Marrowfin-Word File"), kProjectFilter);
            if (chosen.isEmpty()) return;
            log.step(20);
            SaveMRUFileList(chosen);
            target = chosen;
        }
        log.step(30);
        // A project that could not be written keeps its mark and its former
        // file, so the next Save asks again (the failure is logged).
        if (!SaveProject(target)) return;
        log.step(40);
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
        const QString chosen =
            path.isEmpty() ? mDialogs.openFileName(this, tr("Open Marrowfin-Word File"), kProjectFilter) : path;
        if (chosen.isEmpty()) return;
        log.step(20);
        if (extensionOf(chosen) != QLatin1String("mfs")) {
            mDialogs.message(this, 1023, Icon::Warning, Buttons::Ok);
            return;
        }
        log.step(30);
        SaveMRUFileList(chosen);
        mProjectPath = chosen;
        mDisplayName = afterLastSeparator(chosen);
        SetCaption();
        LoadProject(chosen);
    });
}

void frmMain::GetMRUFileList() {
    trap("GetMRUFileList", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mRecentMenu->clear();
        const QStringList paths = mRecent.shown();
        if (paths.isEmpty()) {
            mRecentMenu->addAction(QStringLiteral("(Empty)"))->setObjectName(QStringLiteral("mnuDefRF(0)"));
            return;
        }
        log.step(20);
        for (int i = 0; i < paths.size(); ++i) {
            QString shown = paths[i];
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QAction* item = mRecentMenu->addAction(QStringLiteral("&%1    %2").arg(i + 1).arg(shown));
            item->setObjectName(QStringLiteral("mnuDefRF(%1)").arg(i));
            item->setData(paths[i]);
            const QString target = paths[i];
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
        if (!QFileInfo::exists(path)) {
            mDialogs.message(this, 1010, Icon::Warning, Buttons::Ok, {u16(path)});
            return;
        }
        log.step(20);
        SaveMRUFileList(path);
        mProjectPath = path;
        mDisplayName = afterLastSeparator(path);
        SetCaption();
        LoadProject(path);
    });
}

}  // namespace tarnwick::gui
