#include "run/ParallelRun.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "app/Application.h"
#include "app/Messages.h"
#include "base/DeferredFolderSync.h"
#include "run/RunFlags.h"
#include "run/RunWalk.h"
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

// The documents of the run as the walk finds them: the calling thread adds
// them, the workers take them in run order, waiting while the walk is behind.
class RunQueue {
public:
    void add(RunItem item) {
        {
            std::lock_guard lock(mMutex);
            mItems.push_back(std::move(item));
        }
        mMore.notify_one();
    }
    // The walk has ended: no document is added any more.
    void close() {
        {
            std::lock_guard lock(mMutex);
            mClosed = true;
        }
        mMore.notify_all();
    }
    // The next document and its position in run order; false once every
    // document the walk found has been taken.
    bool take(size_t& index, RunItem& item) {
        std::unique_lock lock(mMutex);
        mMore.wait(lock, [this] { return mNext < mItems.size() || mClosed; });
        if (mNext == mItems.size()) return false;
        index = mNext++;
        item = mItems[index];
        return true;
    }
    std::u16string pathAt(size_t index) {
        std::lock_guard lock(mMutex);
        return mItems.at(index).path;
    }

private:
    std::mutex mMutex;
    std::condition_variable mMore;
    std::deque<RunItem> mItems;  // references stay valid as the walk adds more
    size_t mNext = 0;
    bool mClosed = false;
};

// The reports of every document, held until all earlier documents are done,
// and all of them until the walk has ended and the run's size is known.
class OrderedReports {
public:
    explicit OrderedReports(const std::function<void(const ReportEvent&)>& deliver) : mDeliver(deliver) {}

    // A report of the document at index; curFileCount holds the documents
    // the worker finished within this item so far.
    void add(size_t index, ReportEvent event) {
        std::lock_guard lock(mMutex);
        slot(index).events.push_back(std::move(event));
    }

    void finished(size_t index, int32_t finishedInItem) {
        std::lock_guard lock(mMutex);
        Slot& s = slot(index);
        s.done = true;
        s.finishedIn = finishedInItem;
        deliverReady();
    }

    // From now on reports are handed on as their turn comes.
    void release() {
        std::lock_guard lock(mMutex);
        mReleased = true;
        deliverReady();
    }

private:
    struct Slot {
        std::vector<ReportEvent> events;
        bool done = false;
        int32_t finishedIn = 0;
    };
    Slot& slot(size_t index) {
        if (index >= mSlots.size()) mSlots.resize(index + 1);
        return mSlots[index];
    }
    void deliverReady() {
        if (!mReleased) return;
        while (mNext < mSlots.size() && mSlots[mNext].done) {
            Slot& s = mSlots[mNext];
            for (auto& event : s.events) {
                event.curFileCount += mFinishedBefore;
                if (mDeliver) mDeliver(event);
            }
            mFinishedBefore += s.finishedIn;
            std::vector<ReportEvent>().swap(s.events);
            ++mNext;
        }
    }

    std::mutex mMutex;
    std::deque<Slot> mSlots;
    const std::function<void(const ReportEvent&)>& mDeliver;
    bool mReleased = false;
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
        ReportEvent event =
            ReportEvent::capture(vFileName, mConnector.fileFailed(), mConnector.failureReason(), vEntries);
        event.curFileCount = mConnector.ProcessedCount - processedBefore;
        event.records = mConnector.takeRecords();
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
    SerialMessages serialMessages(messages);
    OrderedReports reports(hooks.deliver);
    RunQueue queue;
    std::atomic<int32_t> processed{0};
    std::atomic<int32_t> finishedItems{0};
    std::atomic<size_t> lastItem{0};
    // The calling thread wakes for the progress display and as soon as the
    // last worker ends: a fixed sleep would add up to a whole period to
    // every run, a large share of a short one.
    std::mutex runningMutex;
    std::condition_variable allEnded;
    unsigned running = 0;
    const unsigned workers = std::max(options.jobs, 1u);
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
        size_t index = 0;
        RunItem item;
        while (!gCancelRun && queue.take(index, item)) {
            listener.current = index;
            listener.processedBefore = connector.ProcessedCount;
            connector.processItem(item, project, own);
            reports.finished(index, connector.ProcessedCount - listener.processedBefore);
            ++finishedItems;
            lastItem = index;
        }
        processed += connector.ProcessedCount;
        std::lock_guard lock(runningMutex);
        if (--running == 0) allEnded.notify_one();
    };

    // The workers start with the first documents the walk finds, so that the
    // walk of a large tree and the documents overlap, and a run never has
    // more workers than documents.
    std::vector<std::thread> threads;
    struct Joiner {
        RunQueue& queue;
        std::vector<std::thread>& threads;
        ~Joiner() {
            queue.close();
            for (auto& t : threads)
                if (t.joinable()) t.join();
        }
    } joiner{queue, threads};
    auto poll = [&] {
        if (!hooks.poll) return;
        const int32_t done = finishedItems;
        hooks.poll(done, done > 0 ? queue.pathAt(lastItem) : std::u16string());
    };
    size_t found = 0;
    // Polled during the walk too, so that a stop asked for meanwhile ends it.
    // The first document found polls at once.
    auto lastPoll = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    result.planned = walkRun(
        app.CurrentProject(), options.settings.shard,
        [&](RunItem&& item) {
            queue.add(std::move(item));
            if (++found > threads.size() && threads.size() < workers) {
                {
                    std::lock_guard lock(runningMutex);
                    ++running;
                }
                threads.emplace_back(work);
            }
            if (const auto now = std::chrono::steady_clock::now(); now - lastPoll >= std::chrono::milliseconds(20)) {
                lastPoll = now;
                poll();
            }
        },
        result.totalFiles);
    queue.close();
    if (hooks.planned) hooks.planned(result.totalFiles);
    reports.release();
    if (result.planned && !app.CurrentProject().IsScanFolder && result.totalFiles == 0 && !gCancelRun)
        messages.message(1024, Buttons::Ok);

    for (;;) {
        poll();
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
