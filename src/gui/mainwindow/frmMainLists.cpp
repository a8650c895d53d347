// The Option menu's list commands: import into the grid, export of the list.
#include <string>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "lists/Exportlist.h"
#include "lists/ImportList.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";
const QString kListFilter =
    QStringLiteral("Excel Files (*.xls);;Excel Workbooks (*.xlsx);;CSV Files (*.csv);;Tab Delimited Files (*.tab)");

// Import offers every form in one choice first.
QString importFilter() {
    const QString all = qs(ReadLngValue(u"frmMain", u"mnuImportList.Filter"));
    return (all.isEmpty() ? QStringLiteral("All list files") : all) + QStringLiteral(" (*.xls *.xlsx *.csv *.tab);;") +
           kListFilter;
}

}  // namespace

void frmMain::mnuImportList_Click() {
    trap("mnuImportList_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (askToSaveChanges() == SetAside::Stay) return;
        const QString chosen = mDialogs.openFileName(this, tr("Select File To Import"), importFilter());
        if (chosen.isEmpty()) return;
        log.step(20);
        importList(chosen);
    });
}

void frmMain::importList(const QString& path) {
    ReplacementTab& tab = *mReplacement;
    ImportGrid grid{tab.LastItemNumber(), [&tab] { tab.clearGrid(); },
                    [&tab](Entry& entry) { tab.SetItemInGrid(entry); }};
    // A refused or unreadable file has changed nothing, not even the mark.
    auto outcome = ImportOutcome::Failed;
    std::string why;
    tab.history().changeList([&] {
        outcome = ImportListAsMainList(fsPath(path), mApp, mMessages, &grid, &why);
        return outcome == ImportOutcome::Imported;
    });
    if (outcome == ImportOutcome::Failed) reportFailure(1069, path, why);
    if (outcome != ImportOutcome::Imported) return;
    // What a run would use is what the grid now shows.
    tab.setIsGrid(true);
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
