#pragma once
// The journal of a replacing run: for every document the run changes, the
// bytes it had before (as the run read them; an encrypted document's
// encrypted bytes), the SHA-256 of what the run wrote and the file times it
// had, so that the run can be undone as one step (RunUndo.h).
//
// Each run has a folder of its own under journalRoot(), named by its id:
//   run          the index: id, start, source, end, undo (written atomically)
//   lock         held (flock) while the run or an undo of it is going on
//   000001.entry one document: a header of lines, an empty line, its bytes
// Everything is private to the user: folders 0700, files 0600. An entry is
// written whole and flushed, its name and folder too, before the document it
// names is replaced, so a run killed at any point leaves a journal that
// covers every document it changed.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/FileDateTime.h"
#include "word/BeforeReplace.h"

namespace tarnwick {

// How many journals are kept: the newest runs up to both bounds (the newest
// run is kept whatever its size).
struct JournalLimit {
    size_t runs = 20;
    uint64_t bytes = 5ull << 30;
    bool operator==(const JournalLimit&) const = default;
};

// "RUNS,SIZE" ("20,5G"), or one of the two ("20", ",5G"); SIZE is a whole
// number of bytes with an optional K, M, G or T (powers of 1024). nullopt:
// not of that form, or a bound of 0.
std::optional<JournalLimit> parseJournalLimit(std::string_view text);
std::string formatJournalLimit(const JournalLimit& limit);

// $XDG_STATE_HOME/tarnwick/runs (else ~/.local/state/tarnwick/runs).
std::filesystem::path journalRoot();

// Where a run took its documents from.
struct RunSource {
    bool folder = true;  // false: a file of document paths
    std::string path;    // native bytes
};

// One document of a journal, as its entry file records it.
struct JournalEntry {
    std::filesystem::path file;  // the entry file itself
    std::string document;        // the document's path, native bytes
    // The copy's CRC-32 (8 hexadecimal digits): what tells a damaged copy,
    // at a small part of a digest's cost on every document of every run.
    std::string beforeCrc32;
    uint64_t beforeSize = 0;
    std::string afterSha256;
    FileTimes times;  // access and modification times before the run
    // Not empty: the entry's header cannot be read (a power failure before
    // the run flushed its journal), and this says so; document may be empty.
    std::u16string damage;
};

// A run as --runs lists it.
struct JournalRun {
    std::string id;
    std::filesystem::path folder;
    std::time_t started = 0;
    RunSource source;
    std::time_t finished = 0;  // 0: still going, or the run ended without finishing its journal
    std::time_t undone = 0;    // 0: never undone
    size_t documents = 0;
    uint64_t bytes = 0;  // the journal's size on disk
};

// Holds a journal's lock: its run holds it while it goes on, an undo while
// it restores, pruning while it removes. Never waits: not held() while
// someone else holds it.
class JournalLock {
public:
    explicit JournalLock(const std::filesystem::path& folder);
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;
    bool held() const { return mFd >= 0; }

private:
    int mFd = -1;
};

class RunJournal {
public:
    // Makes the run's folder (and the folders above it, 0700). Throws
    // std::runtime_error naming the folder when it cannot.
    static std::unique_ptr<RunJournal> begin(const RunSource& source, JournalLimit limit,
                                             const std::filesystem::path& root = journalRoot());
    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    const std::string& id() const { return mId; }
    const std::filesystem::path& folder() const { return mFolder; }

    // Records a document about to be replaced; returns the entry's number.
    // Thread-safe. Throws std::runtime_error when the entry cannot be written
    // whole: the document must then stay as it is.
    size_t record(const std::filesystem::path& document, std::string_view before, std::string_view after,
                  const FileTimes& times);
    // The replacement recorded under that number did not happen after all.
    void withdraw(size_t entry);
    // Documents recorded and not withdrawn.
    size_t documents() const;

    // Ends the journal: a run that changed nothing leaves none; otherwise
    // the index is written finished. Then journals beyond the limit are
    // removed, never one whose run or undo is still going. Failures are
    // logged, not thrown: the run itself is done.
    void finish();

private:
    RunJournal() = default;

    std::string mId;
    std::filesystem::path mRoot;
    std::filesystem::path mFolder;
    RunSource mSource;
    JournalLimit mLimit;
    std::time_t mStarted = 0;
    std::unique_ptr<JournalLock> mLock;
    mutable std::mutex mMutex;
    size_t mNext = 1;
    size_t mDocuments = 0;
    bool mFinished = false;
};

// Saves a document through save, which hands the hook on to the engine's
// save: the document is recorded in the journal (when the run keeps one)
// just before its file is replaced, and the record is withdrawn when the
// save fails after all.
void saveWithJournal(RunJournal* journal, const std::filesystem::path& document, std::string_view before,
                     const FileTimes& times, const std::function<void(const word::BeforeReplace&)>& save);

// The journals under root, newest first (unreadable folders left out).
std::vector<JournalRun> listJournalRuns(const std::filesystem::path& root = journalRoot());
// The journal of the run with that id ("last": the newest); nullopt when none.
std::optional<JournalRun> findJournalRun(std::string_view id, const std::filesystem::path& root = journalRoot());
// The entries of a journal in the order the run recorded them, damaged ones among them.
std::vector<JournalEntry> readJournalEntries(const std::filesystem::path& folder);
// The document's bytes before the run, checked against the entry's size and
// digest. Throws std::runtime_error when the copy is damaged.
std::string readEntryBytes(const JournalEntry& entry);
// Records in the index that the run was undone now.
void markJournalUndone(const JournalRun& run);
// Removes journals beyond the limit, newest kept first; those locked (a run
// or an undo going on) are passed over and not counted.
void pruneJournals(const std::filesystem::path& root, JournalLimit limit);

}  // namespace tarnwick
