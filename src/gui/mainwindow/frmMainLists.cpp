// The Option menu's list commands: import into the grid, export of the list.
#include <string>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/MainTexts.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "lists/Exportlist.h"
#include "lists/ImportList.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";
QString listFilter() {
    return fileFilter(u"filterExcel", "*.xls") + QStringLiteral(";;") + fileFilter(u"filterExcelWorkbook", "*.xlsx") +
           QStringLiteral(";;") + fileFilter(u"filterCsv", "*.csv") + QStringLiteral(";;") +
           fileFilter(u"filterTab", "*.tab");
}

// Import offers every form in one choice first.
QString importFilter() {
    return fileFilter(u"mnuImportList.Filter", "*.xls *.xlsx *.csv *.tab") + QStringLiteral(";;") + listFilter();
}

}  // namespace

void frmMain::mnuImportList_Click() {
    trap("mnuImportList_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (askToSaveChanges() == SetAside::Stay) return;
        const QString chosen = mDialogs.openFileName(this, mainText(u"dlgImportList.caption"), importFilter());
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
        const QString chosen = mDialogs.saveFileName(this, mainText(u"dlgExportList.caption"), listFilter());
        if (chosen.isEmpty()) return;
        log.step(20);
        Exportlist(fsPath(chosen), mApp.Items(), mMessages);
    });
}

}  // namespace tarnwick::gui
