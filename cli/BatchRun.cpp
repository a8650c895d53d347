#include "BatchRun.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "Progress.h"
#include "app/Application.h"
#include "app/Messages.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"
#include "run/WordConnector.h"

namespace tarnwick::cli {
namespace {

// Workers share one message sink; one message at a time.
class SerialMessages : public Messages {
public:
    explicit SerialMessages(Messages& inner) : mInner(inner) {}
    Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args) override {
        std::lock_guard lock(mMutex);
        return mInner.message(number, buttons, args);
    }
    void notice(const std::u16string& text) override {
        std::lock_guard lock(mMutex);
        mInner.notice(text);
    }

private:
    Messages& mInner;
    std::mutex mMutex;
};

// The reports of the one-job run, filed as they come.
class DirectListener : public FileStatusListener {
public:
    DirectListener(WordConnector& connector, RunReport& report, Progress& progress)
        : mConnector(connector), mReport(report), mProgress(progress) {}
    void FileStatusChanged(const std::u16string& vFileName, int32_t vCurFileCount, int, Entries& vEntries) override {
        mReport.add(ReportEvent::capture(vFileName, gFileFailed, mConnector.failureReason(), vEntries));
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
    connector.setYield([&interrupt] {
        if (interrupt) gCancelRun = true;
    });
    connector.StartReplace(app, rows);
    report.totalFiles = connector.totalFiles;
    report.processedCount = connector.ProcessedCount;
}

// A worker's reports of the item it has in hand.
class SlotListener : public FileStatusListener {
public:
    SlotListener(WordConnector& connector, std::vector<std::vector<ReportEvent>>& slots)
        : mConnector(connector), mSlots(slots) {}
    size_t current = 0;
    void FileStatusChanged(const std::u16string& vFileName, int32_t, int, Entries& vEntries) override {
        mSlots[current].push_back(ReportEvent::capture(vFileName, gFileFailed, mConnector.failureReason(), vEntries));
    }

private:
    WordConnector& mConnector;
    std::vector<std::vector<ReportEvent>>& mSlots;
};

void runManyJobs(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
                 const volatile std::sig_atomic_t& interrupt, RunReport& report) {
    int32_t totalFiles = 0;
    const auto plan = planRun(app.CurrentProject(), totalFiles);
    gNoFiles = !plan.has_value();
    report.totalFiles = totalFiles;
    if (!plan) return;
    if (!app.CurrentProject().IsScanFolder && totalFiles == 0) {
        messages.message(1024, Buttons::Ok);
        return;
    }

    SerialMessages serialMessages(messages);
    std::vector<std::vector<ReportEvent>> slots(plan->size());
    std::atomic<size_t> next{0};
    std::atomic<int32_t> processed{0};
    std::atomic<int32_t> finishedItems{0};
    std::atomic<size_t> lastItem{0};
    const unsigned workers = std::min<size_t>(options.jobs, std::max<size_t>(plan->size(), 1));

    auto work = [&] {
        gSearchOnly = options.searchOnly;
        gFileFailed = false;
        Entries own;
        for (const auto& entry : rows) {
            Entry* copy = own.AddByObject(*entry);
            if (copy) copy->Key = entry->Key;
        }
        WordConnector connector;
        SlotListener listener(connector, slots);
        connector.setListener(&listener);
        connector.setMessages(&serialMessages);
        connector.setRunSettings(options.settings);
        connector.totalFiles = totalFiles;
        for (;;) {
            if (gCancelRun) break;
            const size_t index = next.fetch_add(1);
            if (index >= plan->size()) break;
            listener.current = index;
            const RunItem& item = (*plan)[index];
            if (item.ownerFile) {
                connector.reportOwnerFile(item.path, own);
            } else {
                connector.processFile(item.path, app, own);
            }
            ++finishedItems;
            lastItem = index;
        }
        processed += connector.ProcessedCount;
    };

    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
    int32_t shown = -1;
    while (finishedItems < static_cast<int32_t>(plan->size())) {
        if (interrupt) gCancelRun = true;
        if (gCancelRun) break;
        const int32_t done = finishedItems;
        if (done != shown && done > 0) {
            progress.update(done, totalFiles, (*plan)[lastItem].path);
            shown = done;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& t : threads) t.join();

    for (const auto& slot : slots) {
        for (const auto& event : slot) report.add(event);
    }
    report.processedCount = processed;
}

}  // namespace

void runBatch(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
              const volatile std::sig_atomic_t& interrupt, RunReport& report) {
    gCancelRun = false;
    gSearchOnly = options.searchOnly;
    report.searchOnly = options.searchOnly;
    if (options.jobs <= 1) {
        runOneJob(app, rows, options, messages, progress, interrupt, report);
    } else {
        runManyJobs(app, rows, options, messages, progress, interrupt, report);
    }
    report.interrupted = gCancelRun;
    progress.finish();
}

}  // namespace tarnwick::cli
