// The Option menu's list commands: import into the grid, export of the list.
#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "lists/Exportlist.h"
#include "lists/ImportList.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";
const QString kListFilter =
    QStringLiteral("Excel Files (*.xls);;Excel Workbooks (*.xlsx);;CSV Files (*.csv);;Tab Delimited Files (*.tab)");

}  // namespace

void frmMain::mnuImportList_Click() {
    trap("mnuImportList_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString chosen = mDialogs.openFileName(this, tr("Select File To Import"), kListFilter);
        if (chosen.isEmpty()) return;
        log.step(20);
        ReplacementTab& tab = *mReplacement;
        ImportGrid grid{tab.LastItemNumber(), [&tab] { tab.clearGrid(); },
                        [&tab](Entry& entry) { tab.SetItemInGrid(entry); }};
        if (ImportListAsMainList(fsPath(chosen), mApp, mMessages, &grid) == ImportOutcome::Imported)
            setIsModified(true);
    });
}

void frmMain::mnuExportList_Click() {
    trap("mnuExportList_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString chosen = mDialogs.saveFileName(this, tr("Select File To Export"), kListFilter);
        if (chosen.isEmpty()) return;
        log.step(20);
        Exportlist(fsPath(chosen), mApp.Items(), mMessages);
    });
}

}  // namespace tarnwick::gui
