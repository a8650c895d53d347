#include "run/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/Messages.h"
#include "base/DeferredFolderSync.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"
#include "run/WordConnector.h"

namespace tarnwick {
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

// The reports of every document, held until all earlier documents are done.
class OrderedReports {
public:
    OrderedReports(size_t items, const std::function<void(const ReportEvent&)>& deliver)
        : mSlots(items), mDone(items, false), mFinishedIn(items, 0), mDeliver(deliver) {}

    // A report of the document at index; curFileCount holds the documents
    // the worker finished within this item so far.
    void add(size_t index, ReportEvent event) {
        std::lock_guard lock(mMutex);
        mSlots[index].push_back(std::move(event));
    }

    void finished(size_t index, int32_t finishedInItem) {
        std::lock_guard lock(mMutex);
        mDone[index] = true;
        mFinishedIn[index] = finishedInItem;
        while (mNext < mDone.size() && mDone[mNext]) {
            for (auto& event : mSlots[mNext]) {
                event.curFileCount += mFinishedBefore;
                if (mDeliver) mDeliver(event);
            }
            mFinishedBefore += mFinishedIn[mNext];
            std::vector<ReportEvent>().swap(mSlots[mNext]);
            ++mNext;
        }
    }

private:
    std::mutex mMutex;
    std::vector<std::vector<ReportEvent>> mSlots;
    std::vector<bool> mDone;
    std::vector<int32_t> mFinishedIn;
    const std::function<void(const ReportEvent&)>& mDeliver;
    size_t mNext = 0;
    int32_t mFinishedBefore = 0;
};

// A worker's reports of the item it has in hand.
class SlotListener : public FileStatusListener {
public:
    SlotListener(WordConnector& connector, OrderedReports& reports) : mConnector(connector), mReports(reports) {}
    size_t current = 0;
    int32_t processedBefore = 0;
    void FileStatusChanged(const std::u16string& vFileName, int32_t, int, Entries& vEntries) override {
        ReportEvent event = ReportEvent::capture(vFileName, gFileFailed, mConnector.failureReason(), vEntries);
        event.curFileCount = mConnector.ProcessedCount - processedBefore;
        mReports.add(current, std::move(event));
    }

private:
    WordConnector& mConnector;
    OrderedReports& mReports;
};

}  // namespace

ParallelRunResult runParallel(const Application& app, const Entries& rows, const ParallelRunOptions& options,
                              Messages& messages, const ParallelRunHooks& hooks) {
    ParallelRunResult result;
    const auto plan = planRun(app.CurrentProject(), result.totalFiles, options.settings.shard);
    result.planned = plan.has_value();
    if (hooks.planned) hooks.planned(result.totalFiles);
    if (!plan) return result;
    if (!app.CurrentProject().IsScanFolder && result.totalFiles == 0) {
        messages.message(1024, Buttons::Ok);
        return result;
    }

    SerialMessages serialMessages(messages);
    OrderedReports reports(plan->size(), hooks.deliver);
    std::atomic<size_t> next{0};
    std::atomic<int32_t> processed{0};
    std::atomic<int32_t> finishedItems{0};
    std::atomic<size_t> lastItem{0};
    // The calling thread wakes for the progress display and as soon as the
    // last worker ends: a fixed sleep would add up to a whole period to
    // every run, a large share of a short one.
    std::mutex runningMutex;
    std::condition_variable allEnded;
    unsigned running = 0;
    const unsigned workers =
        static_cast<unsigned>(std::min<size_t>(std::max(options.jobs, 1u), std::max<size_t>(plan->size(), 1)));
    // The engine only reads the application object; the workers' own copy of
    // the project keeps a later edit in the window out of the run.
    Application project;
    project.CurrentProject() = app.CurrentProject();
    // Every worker's tracked changes carry the one time the run started.
    RunSettings settings = options.settings;
    if (!settings.revisionTime) settings.revisionTime = std::chrono::system_clock::now();
    // Each document is flushed before its rename; only the renames wait for
    // the end of the run. A crash or power loss before this flush can bring
    // back a document's whole former version, never a damaged file. Flushed
    // below once the workers have ended, whether the run was finished,
    // stopped or failed documents; the destructor covers an exception.
    DeferredFolderSync folderSync;

    auto work = [&] {
        gSearchOnly = options.searchOnly;
        gFileFailed = false;
        Entries own;
        for (const auto& entry : rows) {
            Entry* copy = own.AddByObject(*entry);
            if (copy) copy->Key = entry->Key;
        }
        WordConnector connector;
        SlotListener listener(connector, reports);
        connector.setListener(&listener);
        connector.setMessages(&serialMessages);
        connector.setRunSettings(settings);
        connector.setFolderSync(&folderSync);
        connector.totalFiles = result.totalFiles;
        for (;;) {
            if (gCancelRun) break;
            const size_t index = next.fetch_add(1);
            if (index >= plan->size()) break;
            listener.current = index;
            listener.processedBefore = connector.ProcessedCount;
            const RunItem& item = (*plan)[index];
            if (item.ownerFile) {
                connector.reportOwnerFile(item.path, own);
            } else {
                connector.processFile(item.path, project, own);
            }
            reports.finished(index, connector.ProcessedCount - listener.processedBefore);
            ++finishedItems;
            lastItem = index;
        }
        processed += connector.ProcessedCount;
        std::lock_guard lock(runningMutex);
        if (--running == 0) allEnded.notify_one();
    };

    std::vector<std::thread> threads;
    running = workers;
    for (unsigned i = 0; i < workers; ++i) threads.emplace_back(work);
    for (;;) {
        if (hooks.poll) {
            const int32_t done = finishedItems;
            hooks.poll(done, done > 0 ? (*plan)[lastItem].path : std::u16string());
        }
        std::unique_lock lock(runningMutex);
        if (allEnded.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; })) break;
    }
    for (auto& t : threads) t.join();
    result.foldersFlushed = folderSync.flush();
    result.processedCount = processed;
    return result;
}

unsigned documentsAtATime(unsigned requested, int32_t projectValue, unsigned cores) {
    if (requested) return std::min(requested, kMaxJobs);
    // A hand-made project may hold any number; it gets no more than a request could ask for.
    if (projectValue > 0) return std::min(static_cast<unsigned>(projectValue), kMaxJobs);
    return std::max(1u, std::min(cores, kMaxJobs));
}

}  // namespace tarnwick
