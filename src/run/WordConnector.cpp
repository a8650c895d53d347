#include "run/WordConnector.h"

#include <filesystem>
#include <system_error>

#include "app/Application.h"
#include "app/Messages.h"
#include "base/DeferredFolderSync.h"
#include "base/ErrorLog.h"
#include "office/OfficeConverter.h"
#include "office/OfficePool.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"
#include "word/Application.h"
#include "word/Document.h"

namespace tarnwick {

namespace {

RoutineLog engineLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "WordConnector", true);
}

bool isNonEmptyFile(const std::u16string& path) {
    std::error_code ec;
    const auto p = toPath(path);
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    const auto size = std::filesystem::file_size(p, ec);
    return !ec && size > 0;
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
            gNoFiles = (totalFiles == 0);
            log.step(50);
            if (!gCancelRun) getFolders(project.StartFolder, vapp, vEntries);
        } else {
            log.step(60);
            const auto paths = GetFilePaths(project.GetFileNameFromTextFile);
            log.step(70);
            gNoFiles = !paths.has_value();
            if (paths) {
                // Each failing step of the list walk is passed over without a log line.
                for (const auto& path : *paths) {
                    try {
                        if (mSettings.shard.takes(path, {}) && isNonEmptyFile(path)) ++totalFiles;
                    } catch (...) {
                    }
                }
                if (totalFiles == 0) {
                    if (mMessages) mMessages->message(1024, Buttons::Ok);
                } else {
                    for (const auto& path : *paths) {
                        if (gCancelRun) break;
                        try {
                            if (mSettings.shard.takes(path, {}) && isNonEmptyFile(path)) {
                                processFile(path, vapp, vEntries);
                                letEventsRun();
                            }
                        } catch (...) {
                        }
                        if (gCancelRun) break;
                    }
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
    gFileFailed = true;
    mFailureReason = u"Owner file of a document that another program holds open; not processed";
    AddChangedFilePath(vFilePath, ProcessedCount, vEntries);
    vEntries.clearAllCounters();
}

int32_t WordConnector::getFilesCount(const std::u16string& vFilePath, Application& vapp, Entries& vEntries) {
    static thread_local int depth = 0;
    auto log = engineLog("getFilesCount");
    struct Depth {
        Depth() { ++depth; }
        ~Depth() { --depth; }
    } inside;
    try {
        log.step(10);
        const FolderListing listing = listFolder(vFilePath);
        const clsProjectWord& project = vapp.CurrentProject();
        log.step(20);
        for (const auto& file : listing.files) {
            if (!isOwnerFileName(fileNameOf(file)) && CheckFileExt(file, project.FileType) &&
                mSettings.shard.takes(file, project.StartFolder))
                ++FoundFileCount;
            letEventsRun();
        }
        log.step(30);
        if (project.IncudeSubFolder) {
            for (const auto& sub : listing.subfolders) {
                getFilesCount(sub, vapp, vEntries);
                letEventsRun();
            }
        }
        return FoundFileCount;
    } catch (const std::exception& e) {
        log.fail(e);
        return depth == 1 ? 0 : FoundFileCount;
    }
}

void WordConnector::getFolders(const std::u16string& vFilePath, Application& vapp, Entries& vEntries) {
    if (gCancelRun) return;
    auto log = engineLog("getFolders");
    bool handedOn = false;
    try {
        log.step(10);
        const FolderListing listing = listFolder(vFilePath);
        const clsProjectWord& project = vapp.CurrentProject();
        log.step(20);
        logOtherEntries(listing, project.FileType);
        for (const auto& file : listing.files) {
            if (gCancelRun) return;
            try {
                if (CheckFileExt(file, project.FileType) && mSettings.shard.takes(file, project.StartFolder)) {
                    if (!isOwnerFileName(fileNameOf(file))) {
                        handedOn = true;
                        processFile(file, vapp, vEntries);
                    } else {
                        reportOwnerFile(file, vEntries);
                    }
                }
            } catch (...) {
                if (!handedOn) throw;
            }
            letEventsRun();
        }
        log.step(30);
        if (gCancelRun || !project.IncudeSubFolder) return;
        for (const auto& sub : listing.subfolders) {
            if (gCancelRun) return;
            getFolders(sub, vapp, vEntries);
            letEventsRun();
        }
    } catch (const std::exception& e) {
        if (!handedOn) log.fail(e);
    }
}

}  // namespace tarnwick
