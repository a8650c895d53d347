#pragma once
// The engine of a run: walks the documents, processes each one for every
// row and place, and reports each document through FileStatusChanged.
//
// Implementation is spread over files by concern:
//   WordConnector.cpp      run driver (StartReplace, CheckWord, AddChangedFilePath), the
//                          one-job run's two walks
//   ReplaceFile.cpp        one document
//   SearchAndReplace11.cpp one row on one range
//   StoryPlaces.cpp        body, headers, footers, shapes, inline shapes, sub-documents
//   PropertyPlaces.cpp     hyperlinks, properties, bookmark names, drop-downs, field codes
//   RevisionProperty.cpp   UpdateISO9001Version
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/Entries.h"
#include "run/ReplacementRecorder.h"
#include "run/RunSettings.h"
#include "run/RunWalk.h"
#include "word/EngineError.h"

namespace tarnwick {

class Application;
class DeferredFolderSync;
class RoutineLog;
class Messages;

namespace office {
class OfficeConverter;
class OfficePool;
}  // namespace office

namespace word {
class Application;
class Document;
class Range;
}  // namespace word

// Receives the report of each document (twice per document, see the run driver).
class FileStatusListener {
public:
    virtual ~FileStatusListener() = default;
    // vstatus: 1 = processed (changed or not), see the run driver for the others.
    virtual void FileStatusChanged(const std::u16string& vFileName, int32_t vCurFileCount, int vstatus,
                                   Entries& vEntries) = 0;
};

class WordConnector {
public:
    WordConnector();
    ~WordConnector();
    WordConnector(const WordConnector&) = delete;
    WordConnector& operator=(const WordConnector&) = delete;

    // --- run driver -------------------------------------------------------
    void StartReplace(Application& vapp, Entries& vEntries);
    void CheckWord();
    void AddChangedFilePath(const std::u16string& path, int32_t& processedCount, Entries& vEntries);
    void ReplaceFile(const std::u16string& vFilePath, Application& vapp, Entries& vEntries, int32_t& processedCount);
    void UpdateISO9001Version(const std::u16string& PropertName, double incriment);

    int32_t totalFiles = 0;
    int32_t FoundFileCount = 0;  // matching files counted by getFilesCount
    int32_t ProcessedCount = 0;  // documents finished so far in this run

    // --- the walks of a one-job run (see RunWalk.h) ---------------------------
    // Counts the documents of the folder tree into FoundFileCount and returns it.
    int32_t getFilesCount(const std::u16string& vFilePath, Application& vapp, Entries& vEntries);
    // Hands each document of the folder tree to processItem, in run order.
    void getFolders(const std::u16string& vFilePath, Application& vapp, Entries& vEntries);

    // One document of the walk, as every worker of a run takes it: the
    // per-file sequence (process, report, clear the counters), or the report
    // of an owner file.
    void processItem(const RunItem& item, Application& vapp, Entries& vEntries);
    void processFile(const std::u16string& vFilePath, Application& vapp, Entries& vEntries);
    // An owner file of a matching type: reported among the errors, not processed.
    void reportOwnerFile(const std::u16string& vFilePath, Entries& vEntries);
    // A document reported among the errors with the reason, never opened.
    void reportUnopened(const std::u16string& vFilePath, std::u16string reason, Entries& vEntries);

    void setRunSettings(const RunSettings& settings) { mSettings = settings; }
    // The run's saves record their folders there, to be flushed once when
    // the run ends; without one each save flushes its folder at once.
    void setFolderSync(DeferredFolderSync* folderSync) { mFolderSync = folderSync; }
    const RunSettings& runSettings() const { return mSettings; }
    RunMode mode() const { return mSettings.mode; }
    // Why the document being reported failed (empty when it did not); valid
    // while FileStatusChanged runs.
    const std::u16string& failureReason() const { return mFailureReason; }
    // Whether the document being reported belongs among the errors (not
    // processed); valid while FileStatusChanged runs.
    bool fileFailed() const { return mFileFailed; }
    // The records of the document being reported (see RunSettings::
    // listReplacements); taken once, while FileStatusChanged runs.
    DocumentRecords takeRecords() { return mRecorder.take(); }
    // The row and place the passes that follow search for, as the records name them.
    void recordAt(size_t row, int place) { mRecorder.at(row, place); }
    // Whether nothing reads the stories the passes that follow search after
    // them (a preview's last pass over its body, headers or footers).
    void storiesUnreadAfter(bool unread) { mStoriesUnreadAfter = unread; }

    // After StartReplace: the run had nothing to process (a folder without a
    // matching document, or a path list that yields none).
    bool noFiles() const { return mNoFiles; }

    // Front-end hooks.
    void setListener(FileStatusListener* listener) { mListener = listener; }
    // "Let waiting window events run": the window pumps its events, the command line checks for an interrupt.
    void setYield(std::function<void()> yield) { mYield = std::move(yield); }
    void setMessages(Messages* messages) { mMessages = messages; }

    // --- one row on one range ----------------------------------------------
    // In the run's mode; a pass that only counts (the sub-documents' first
    // pass) gives its own.
    int32_t SearchAndReplace11(word::Range& rang, Entry& vEntry) { return SearchAndReplace11(rang, vEntry, mode()); }
    int32_t SearchAndReplace11(word::Range& rang, Entry& vEntry, RunMode mode);

    // --- story places --------------------------------------------------------
    void FindAndReplaceinbody(Entry& vEntry);
    void FindAndReplaceHeader(Entry& vEntry);
    void FindAndReplaceFooter(Entry& vEntry);
    void FindAndReplaceShape(Entry& vEntry);
    void FindAndReplaceInlineShapes(Entry& vEntry);
    // The run counts in the sub-documents first, in a mode of its own (search
    // only), then replaces in them in the run's.
    void FindAndReplaceSubdocument1(Entry& vEntry, RunMode mode);
    void FindAndReplaceSubdocuments(Entry& vEntry);

    // --- property-like places -------------------------------------------------
    void FindAndReplaceHyperLink(Entry& vEntry);
    void FindAndReplaceBuiltinProperties(Entry& vEntry);
    void FindAndReplaceCustomProperties(Entry& vEntry);
    void findReplaceBookMarkName(Entry& vEntry);
    void FindAndReplaceFormDropList(Entry& vEntry);
    void FindReplaceCodes(Entry& vEntry, bool UpdateFlag);

    // The document being processed (tests set it to run one pass on one document).
    word::Document* document() const { return mDocument; }
    void setDocument(word::Document* document) {
        mDocument = document;
        mDocumentFailure.reset();
    }
    // Why the document in hand cannot be reported with its counts (none: it
    // can): see recordFailure.
    const std::optional<word::EngineError>& documentFailure() const { return mDocumentFailure; }

private:
    word::Document* mDocument = nullptr;
    std::unique_ptr<word::Application> mWordApp;
    // LibreOffice for the documents in older formats: this worker's own
    // office from the run's pool, started at its first such document; the
    // offices end with the run.
    std::shared_ptr<office::OfficePool> mOfficePool;
    std::shared_ptr<office::OfficeConverter> mOffice;
    int32_t mFoundCount = 0;
    FileStatusListener* mListener = nullptr;
    std::function<void()> mYield;
    Messages* mMessages = nullptr;
    RunSettings mSettings;
    DeferredFolderSync* mFolderSync = nullptr;
    // When this run started: the date its tracked changes carry.
    std::optional<std::chrono::system_clock::time_point> mRunTime;
    std::u16string mFailureReason;
    bool mFileFailed = false;
    bool mNoFiles = false;
    // How the document in hand was opened; its sub-documents are opened and
    // held the same way.
    struct DocumentAccess {
        std::u16string openPassword;
        std::u16string writePassword;
        bool ignoreOwnerFiles = false;
    } mAccess;
    // Why the counts of the document in hand are not all known (none: they
    // are): a row that could not be searched (past its time limit, without
    // its word-form lexicon), or a place pass that failed part way. The
    // document fails with it, unsaved (see PlaceFailure.cpp).
    std::optional<word::EngineError> mDocumentFailure;
    ReplacementRecorder mRecorder;
    // A pass whose occurrences another pass has recorded already.
    bool mRecordingPaused = false;
    bool mStoriesUnreadAfter = false;
    // Keeps the first such failure.
    void recordFailure(const std::exception& e);
    // The end of a place pass on a failure: logged, and recorded unless it
    // leaves nothing uncounted.
    void placeFailed(const RoutineLog& log, const std::exception& e);
    // The same for a step that the pass passes over, without a log line.
    void stepFailed(const std::exception& e);

    void letEventsRun();
    RunWalk processingWalk(Application& vapp, Entries& vEntries);
    bool edits() const { return editsDocuments(mSettings.mode); }
    bool writes() const { return writesDocuments(mSettings.mode); }
    bool lists() const { return mSettings.listReplacements || mSettings.approval; }
    void endWord();
    office::OfficeConverter& office();
};

}  // namespace tarnwick
