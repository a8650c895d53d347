// File > Undo Last Run.
#include "gui/journal/frmUndoRun.h"
#include "gui/mainwindow/frmMain.h"

namespace tarnwick::gui {

void frmMain::mnuUndoLastRun_Click() {
    // One at a time, beside the main window, which stays usable.
    if (mUndoRun) {
        mUndoRun->raise();
        mUndoRun->activateWindow();
        return;
    }
    auto* dialog = new frmUndoRun(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    mUndoRun = dialog;
    dialog->show();
}

}  // namespace tarnwick::gui
