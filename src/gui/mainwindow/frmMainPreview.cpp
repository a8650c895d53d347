// The main window's preview: a run that saves nothing and lists every
// replacement with a tick box, and the replacing run of what was ticked.
#include "gui/RunGlobals.h"
#include "gui/Trap.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/results/PreviewModel.h"
#include "gui/results/PreviewPanel.h"
#include "run/RunFlags.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

}  // namespace

void frmMain::cmdStartPreview_Click() {
    trap("cmdStartPreview_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mPreviewNext = true;
        // The processing window's texts of a run that changes no document.
        gSearchOnly = true;
        cmdStartReplacing_Click();
        mPreviewNext = false;
        // A started run keeps the flag until it ends.
        if (!mRun) gSearchOnly = false;
    });
}

void frmMain::dropProcessingWindow() {
    if (!mProcessing) return;
    mProcessing->keepGeometry();
    // Hidden and deleted rather than closed: closing it would stop the run about to start.
    mProcessing->hide();
    mProcessing->deleteLater();
    mProcessing = nullptr;
    mPreview = nullptr;
    mNotPreviewed = nullptr;
}

void frmMain::addPreviewPage(frmProcessingDocuments& window) {
    mPreviewed.reset();
    mPreview = new PreviewPanel(PreviewPanel::Use::Ticking);
    window.addPage(mPreview, mPreview->caption());
    connect(mPreview, &PreviewPanel::replaceTicked, this, &frmMain::cmdReplaceTicked_Click);
}

void frmMain::previewEnded(std::shared_ptr<Run> run) {
    mPreviewed = std::move(run);
    if (mProcessing && mPreview) mProcessing->showPage(mPreview);
}

void frmMain::fileNotPreviewed(const ReportEvent& event) {
    if (!mProcessing) return;
    if (!mNotPreviewed) {
        auto page = std::make_unique<PreviewPanel>(PreviewPanel::Use::NotPreviewed);
        page->add(event);
        // The page appears with the first replacement it lists.
        if (page->isEmpty()) return;
        mNotPreviewed = page.release();
        mProcessing->addPage(mNotPreviewed, mNotPreviewed->caption());
        return;
    }
    mNotPreviewed->add(event);
}

void frmMain::cmdReplaceTicked_Click() {
    if (mRun || !mPreview || !mPreviewed) return;
    trap("cmdReplaceTicked_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        if (!confirmRun()) return;
        log.step(20);
        // Taken before the window that holds the ticks goes.
        auto approval = mPreview->model().approval();
        setStartButtonsEnabled(false);
        log.step(30);
        // The run's results in a window of their own, as any run's.
        dropProcessingWindow();
        frmProcessingDocuments& window = processingWindowLoaded();
        gCancelRun = false;
        window.show();
        window.raise();
        window.showChangeTotal(false);
        log.step(40);
        if (!startApprovedRun(std::move(approval))) {
            if (mProcessing) mProcessing->close();
            setStartButtonsEnabled(true);
        }
    });
}

}  // namespace tarnwick::gui
