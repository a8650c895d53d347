/*
 * Runs one find-and-replace batch either on the calling thread through a single connector or
 * through runParallel over several workers, and fills the same RunReport either way. In the
 * one-job path the connector calls a listener as each document finishes; the listener files the
 * report event and moves the progress display. In the many-job path, hooks receive the planned
 * total, each event in run order, and periodic polls. Both paths turn the signal-set interrupt
 * into gCancelRun, which runBatch clears before the run and reads after it to mark the report
 * interrupted.
 */
#include "BatchRun.h"

#include "Progress.h"
#include "app/Application.h"
#include "app/Messages.h"
#include "run/ParallelRun.h"
#include "run/RunFlags.h"
#include "run/WordConnector.h"

namespace tarnwick::cli {
namespace {

// The reports of the one-job run, filed as they come.
class DirectListener : public FileStatusListener {
public:
    DirectListener(WordConnector& connector, RunReport& report, Progress& progress)
        : mConnector(connector), mReport(report), mProgress(progress) {}
    // The failure state is read from the connector when the callback fires, and the records taken
    // from it are attached before the event is filed. Progress uses the connector's running
    // totalFiles.
    void FileStatusChanged(const std::u16string& vFileName, int32_t vCurFileCount, int, Entries& vEntries) override {
        ReportEvent event =
            ReportEvent::capture(vFileName, mConnector.fileFailed(), mConnector.failureReason(), vEntries);
        event.records = mConnector.takeRecords();
        mReport.add(event);
        mProgress.update(vCurFileCount, mConnector.totalFiles, vFileName);
    }

private:
    WordConnector& mConnector;
    RunReport& mReport;
    Progress& mProgress;
};

void runOneJob(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
               const volatile std::sig_atomic_t& interrupt, RunReport& report) {
    WordConnector connector;
    DirectListener listener(connector, report, progress);
    connector.setListener(&listener);
    connector.setMessages(&messages);
    connector.setRunSettings(options.settings);
    // The yield callback is where the one-job run notices the signal: it copies the handler's flag
    // into gCancelRun.
    connector.setYield([&interrupt] {
        if (interrupt) gCancelRun = true;
    });
    connector.StartReplace(app, rows);
    // Totals are read only after StartReplace returns.
    report.totalFiles = connector.totalFiles;
    report.processedCount = connector.ProcessedCount;
}

void runManyJobs(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
                 const volatile std::sig_atomic_t& interrupt, RunReport& report) {
    ParallelRunOptions parallel{options.jobs, options.settings};
    // shown starts at -1 so the first positive count is displayed. Later polls that report the
    // same count are skipped.
    int32_t shown = -1;
    ParallelRunHooks hooks;
    hooks.planned = [&report](int32_t totalFiles) { report.totalFiles = totalFiles; };
    // Delivered one at a time and in run order.
    hooks.deliver = [&report](const ReportEvent& event) { report.add(event); };
    hooks.poll = [&](int32_t done, const std::u16string& latest) {
        if (interrupt) gCancelRun = true;
        // Shown once the walk has ended and the run's size is known.
        if (done != shown && done > 0 && report.totalFiles > 0) {
            progress.update(done, report.totalFiles, latest);
            shown = done;
        }
    };
    const ParallelRunResult result = runParallel(app, rows, parallel, messages, hooks);
    report.processedCount = result.processedCount;
}

}  // namespace

void runBatch(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
              const volatile std::sig_atomic_t& interrupt, RunReport& report) {
    // Cleared before either path, so a cancellation left over from an earlier run does not stop
    // this one.
    gCancelRun = false;
    report.searchOnly = options.settings.mode == RunMode::SearchOnly;
    report.preview = options.settings.mode == RunMode::Preview;
    // A jobs value of 0 or 1 takes the one-job path.
    if (options.jobs <= 1) {
        runOneJob(app, rows, options, messages, progress, interrupt, report);
    } else {
        runManyJobs(app, rows, options, messages, progress, interrupt, report);
    }
    // Read after the run, so it records a cancellation set by either path's callbacks.
    report.interrupted = gCancelRun;
    progress.finish();
}

}  // namespace tarnwick::cli
