#include "run/WordConnector.h"

#include "app/Application.h"
#include "app/Messages.h"
#include "base/DeferredFolderSync.h"
#include "base/ErrorLog.h"
#include "office/OfficeConverter.h"
#include "office/OfficePool.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"
#include "run/RunWalk.h"
#include "word/Application.h"
#include "word/Document.h"

namespace tarnwick {

namespace {

RoutineLog engineLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "WordConnector", true);
}

// The saves of a run leave their folders to be flushed once when it ends (see
// runParallel): a collector of the run's own unless the caller gave one. The
// flush runs however the run ends, finished, stopped or failed.
class RunFolderSync {
public:
    explicit RunFolderSync(DeferredFolderSync*& slot) : mSlot(slot), mGiven(slot) {
        if (!mSlot) mSlot = &mOwn;
    }
    ~RunFolderSync() {
        mSlot = mGiven;
        mOwn.flush();
    }
    RunFolderSync(const RunFolderSync&) = delete;
    RunFolderSync& operator=(const RunFolderSync&) = delete;

private:
    DeferredFolderSync*& mSlot;
    DeferredFolderSync* mGiven;
    DeferredFolderSync mOwn;
};

}  // namespace

WordConnector::WordConnector() = default;

WordConnector::~WordConnector() {
    endWord();
}

void WordConnector::letEventsRun() {
    if (mYield) mYield();
}

// Our document engine is private to the run: there is no shared running
// instance whose documents could get in the way, and another program's open
// documents are none of our business to close (that would throw away a
// user's unsaved work). A document that another program holds open is
// detected per document and treated as read-only instead.
void WordConnector::CheckWord() {}

void WordConnector::endWord() {
    if (mDocument) {
        // A failure left a document open: drop it unsaved; the file on disk
        // was never touched.
        try {
            if (mWordApp) mWordApp->Documents().Close(*mDocument);
        } catch (...) {
        }
        mDocument = nullptr;
    }
    if (mWordApp) {
        try {
            mWordApp->Quit();
        } catch (...) {
        }
        mWordApp.reset();
    }
    // The last worker of the run to let go ends the run's offices.
    mOffice.reset();
    mOfficePool.reset();
}

office::OfficeConverter& WordConnector::office() {
    if (!mOffice) {
        mOfficePool = office::OfficePool::shared({mSettings.soffice});
        mOffice = mOfficePool->take();
    }
    return *mOffice;
}

void WordConnector::StartReplace(Application& vapp, Entries& vEntries) {
    auto log = engineLog("StartReplace");
    const RunFolderSync folderSync(mFolderSync);
    mRunTime = mSettings.revisionTime.value_or(std::chrono::system_clock::now());
    try {
        log.step(10);
        CheckWord();
        log.step(20);
        try {
            mWordApp = std::make_unique<word::Application>();
        } catch (const std::exception&) {
            if (mMessages) mMessages->message(1019, Buttons::Ok);
            return;
        }
        const clsProjectWord& project = vapp.CurrentProject();
        if (project.IsScanFolder) {
            log.step(30);
            totalFiles = getFilesCount(project.StartFolder, vapp, vEntries);
            log.step(40);
            mNoFiles = (totalFiles == 0);
            log.step(50);
            if (!gCancelRun) getFolders(project.StartFolder, vapp, vEntries);
        } else {
            log.step(60);
            const auto paths = GetFilePaths(project.GetFileNameFromTextFile);
            log.step(70);
            mNoFiles = !paths.has_value();
            if (paths) {
                // The list is read once and walked twice, as a folder is: to count, then to process.
                totalFiles = walkList(*paths, {project, mSettings.shard, WalkPass::Count, {}, {}});
                if (totalFiles == 0) {
                    if (mMessages) mMessages->message(1024, Buttons::Ok);
                } else {
                    walkList(*paths, processingWalk(vapp, vEntries));
                }
            }
        }
    } catch (const std::exception& e) {
        log.fail(e);
    }
    endWord();
}

void WordConnector::AddChangedFilePath(const std::u16string& path, int32_t& processedCount, Entries& vEntries) {
    if (!mListener) return;
    auto log = engineLog("AddChangedFilePath");
    try {
        log.step(10);
        mListener->FileStatusChanged(path, processedCount, 1, vEntries);
    } catch (const std::exception& e) {
        log.fail(e);
    }
}

void WordConnector::processFile(const std::u16string& vFilePath, Application& vapp, Entries& vEntries) {
    ReplaceFile(vFilePath, vapp, vEntries, ProcessedCount);
    AddChangedFilePath(vFilePath, ProcessedCount, vEntries);
    vEntries.clearAllCounters();
}

void WordConnector::reportOwnerFile(const std::u16string& vFilePath, Entries& vEntries) {
    reportUnopened(vFilePath, u"Owner file of a document that another program holds open; not processed", vEntries);
}

void WordConnector::reportUnopened(const std::u16string& vFilePath, std::u16string reason, Entries& vEntries) {
    mFileFailed = true;
    mFailureReason = std::move(reason);
    AddChangedFilePath(vFilePath, ProcessedCount, vEntries);
    vEntries.clearAllCounters();
}

void WordConnector::processItem(const RunItem& item, Application& vapp, Entries& vEntries) {
    if (item.ownerFile) {
        reportOwnerFile(item.path, vEntries);
    } else if (!item.refusal.empty()) {
        reportUnopened(item.path, item.refusal, vEntries);
    } else if (mSettings.approval && mSettings.approval->leftOut(item.path)) {
        reportUnopened(item.path, u"The document was unticked in the preview; not processed", vEntries);
    } else if (mSettings.approval && !mSettings.approval->find(item.path)) {
        // Nothing of it was seen, so nothing of it may change.
        reportUnopened(item.path, u"The document is not in the preview; not processed", vEntries);
    } else {
        processFile(item.path, vapp, vEntries);
    }
}

RunWalk WordConnector::processingWalk(Application& vapp, Entries& vEntries) {
    // Once a document has been handed on, a failure on its way is passed over
    // without a log line: the document was reported, and the walk goes on.
    return {vapp.CurrentProject(), mSettings.shard, WalkPass::Process,
            [this, &vapp, &vEntries](RunItem&& item) {
                try {
                    processItem(item, vapp, vEntries);
                } catch (...) {
                }
            },
            [this] { letEventsRun(); }};
}

int32_t WordConnector::getFilesCount(const std::u16string& vFilePath, Application& vapp, Entries&) {
    FoundFileCount += walkFolder(
        vFilePath, {vapp.CurrentProject(), mSettings.shard, WalkPass::Count, {}, [this] { letEventsRun(); }});
    return FoundFileCount;
}

void WordConnector::getFolders(const std::u16string& vFilePath, Application& vapp, Entries& vEntries) {
    walkFolder(vFilePath, processingWalk(vapp, vEntries));
}

}  // namespace tarnwick
