// The journal of a replacing run and the undo of a whole run: what the
// journal keeps, where and how privately, what an undo puts back and what it
// leaves, and which journals are kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <thread>

#include "FolderRunFixture.h"
#include "base/Utf.h"
#include "run/DocumentHold.h"
#include "run/NativePath.h"
#include "run/RunJournal.h"
#include "run/RunUndo.h"
#include "run/WordConnector.h"
#include "support/DocxContent.h"
#include "support/Package.h"
#include "support/ReportRecorder.h"
#include "word/crypto/OfficeCrypto.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeDocx;

// A moment long before any test runs, so that a time the run left behind shows.
constexpr timespec kOldTime{1000000000, 123456789};

// Both times are set through the path, following a link; a failed assertion returns from this
// helper only, so the caller goes on with the file's old times.
void setTimes(const fs::path& file, timespec accessed, timespec modified) {
    const timespec both[2] = {accessed, modified};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), both, 0), 0) << file;
}

// A document's bytes and modification time; its access time apart, since
// any read of the file (an undo's check among them) may move it.
struct Snapshot {
    std::string bytes;
    timespec accessed{};
    timespec modified{};
    // Equal when the bytes and the modification time match to the nanosecond; the access time is
    // carried along for tests that compare it by hand.
    bool operator==(const Snapshot& o) const {
        return bytes == o.bytes && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// Read without moving the access time.
Snapshot snapshot(const fs::path& file) {
    // The stat comes before the read, so the times are those the file had before this helper
    // touched it.
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    std::string bytes;
    // O_NOATIME keeps this read from moving the access time that the undo test compares
    // afterwards.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOATIME | O_CLOEXEC);
    EXPECT_GE(fd, 0) << file;
    char buffer[65536];
    // Reads until end of file or an error; if the open failed, the bytes stay empty and the
    // expectation above has already failed.
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
    if (fd >= 0) ::close(fd);
    return {bytes, st.st_atim, st.st_mtim};
}

mode_t modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // lstat looks at a link itself, and the mask keeps only the permission bits, so a folder
    // compares equal to 0700 whatever its type bits are.
    return st.st_mode & 07777;
}

class RunJournalTest : public testing::FolderRunTest {
protected:
    fs::path root() const { return dir / "state" / "tarnwick" / "runs"; }

    fs::path doc(const std::string& name, std::vector<std::string> paragraphs) {
        const fs::path path = dir / "docs" / name;
        fs::create_directories(path.parent_path());
        writeDocx(path, {std::move(paragraphs)});
        // Both times are set to kOldTime, so any time a run or an undo leaves behind differs from
        // it.
        setTimes(path, kOldTime, kOldTime);
        return path;
    }

    std::shared_ptr<RunJournal> newJournal(JournalLimit limit = {}) {
        // The source marks a folder run over the docs folder, as run.source shows later; the limit
        // is the default unless a test passes one.
        return RunJournal::begin({true, (dir / "docs").string()}, limit, root());
    }

    // One replacing run over the folder, recording into the journal; its reports.
    std::vector<ReportEvent> runWith(const std::shared_ptr<RunJournal>& journal) {
        WordConnector connector;
        // The recorder collects every report the connector sends while StartReplace runs.
        testing::ReportRecorder recorder(connector);
        RunSettings settings;
        settings.journal = journal;
        connector.setRunSettings(settings);
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
        return recorder.reports;
    }

    // One replacing run with a journal of its own; returns the journal's id.
    std::string journalledRun(JournalLimit limit = {}) {
        const auto journal = newJournal(limit);
        runWith(journal);
        // finish closes the journal after the run; the later tests show that a journal with no
        // documents is not kept and that the run's own limit is applied when the run ends.
        journal->finish();
        return journal->id();
    }

    JournalRun runOf(const std::string& id) {
        auto run = findJournalRun(id, root());
        // Throwing turns a missing journal into a test error that carries the id, so callers need
        // not test for an empty result.
        if (!run) throw std::runtime_error("no journal " + id);
        return *run;
    }
};

TEST_F(RunJournalTest, UndoPutsBackEveryChangedDocumentWithItsBytesAndTimes) {
    const fs::path a = doc("a.docx", {"apple one", "apple two"});
    const fs::path b = doc("sub/b.docx", {"an apple"});
    // No apple in it, so the run reads it but saves nothing, and it gets no journal entry.
    const fs::path untouched = doc("c.docx", {"no fruit here"});
    dir.write("docs/d.txt", "");
    const std::map<fs::path, Snapshot> before = {{a, snapshot(a)}, {b, snapshot(b)}, {untouched, snapshot(untouched)}};

    const std::string id = journalledRun();
    ASSERT_NE(readFile(a), before.at(a).bytes);
    ASSERT_NE(readFile(b), before.at(b).bytes);
    const JournalRun run = runOf(id);
    EXPECT_EQ(run.documents, 2u) << "only the documents the run changed are journalled";
    EXPECT_TRUE(run.source.folder);
    EXPECT_EQ(run.source.path, (dir / "docs").string());
    EXPECT_NE(run.finished, 0);

    // Undo should write back the journalled bytes and both times of a and b; the access time check
    // below holds only for the two documents the undo wrote.
    const UndoResult result = undoRun(run);
    ASSERT_EQ(result.documents.size(), 2u);
    for (const UndoDocument& d : result.documents)
        EXPECT_EQ(d.status, UndoStatus::Restored) << d.path << ": " << text::toUtf8(d.reason);
    for (const auto& [path, was] : before) {
        const Snapshot now = snapshot(path);
        EXPECT_EQ(now, was) << path;
        if (path == untouched) continue;  // read by the run, never written
        EXPECT_EQ(now.accessed.tv_sec, was.accessed.tv_sec) << path;
        EXPECT_EQ(now.accessed.tv_nsec, was.accessed.tv_nsec) << path;
    }
    // runOf reads the journal again, so this sees the undone time the undo recorded.
    EXPECT_NE(runOf(id).undone, 0);
}

TEST_F(RunJournalTest, ADocumentChangedAfterTheRunIsLeftAndUndoingTwiceChangesNothing) {
    const fs::path a = doc("a.docx", {"apple"});
    const fs::path b = doc("b.docx", {"apple pie"});
    const fs::path gone = doc("c.docx", {"apple tart"});
    const Snapshot original = snapshot(a);
    const std::string id = journalledRun();
    // Someone else edits b and removes c after the run.
    writeDocx(b, {{"edited by hand"}});
    const Snapshot edited = snapshot(b);
    fs::remove(gone);

    UndoResult first = undoRun(runOf(id));
    std::map<std::string, UndoDocument> byPath;
    for (const UndoDocument& d : first.documents) byPath[d.path] = d;
    EXPECT_EQ(byPath[a.string()].status, UndoStatus::Restored);
    EXPECT_EQ(byPath[b.string()].status, UndoStatus::Left);
    EXPECT_EQ(byPath[b.string()].reason, kChangedAfterRun);
    EXPECT_EQ(byPath[gone.string()].status, UndoStatus::Left);
    EXPECT_TRUE(first.anyLeft());
    EXPECT_EQ(snapshot(a), original);
    EXPECT_EQ(snapshot(b), edited) << "a document changed after the run is left as it is";
    // Undo does not recreate a document that was removed after the run.
    EXPECT_FALSE(fs::exists(gone));

    const Snapshot aAfterFirst = snapshot(a);
    // Second undo of the same journal: a is already back, so nothing may be written again and a's
    // modification time must not move.
    const UndoResult second = undoRun(runOf(id));
    for (const UndoDocument& d : second.documents)
        EXPECT_NE(d.status, UndoStatus::Restored) << d.path << " was written again";
    EXPECT_EQ(snapshot(a), aAfterFirst);
    EXPECT_EQ(snapshot(b), edited);
}

TEST_F(RunJournalTest, AnEncryptedDocumentIsJournalledAsItsEncryptedBytesOnly) {
    // Stored, not deflated: decrypted text on disk would show as it is.
    const std::string plain =
        testing::zipOf(testing::docxParts(testing::DocxSkeleton{"<w:p><w:r><w:t>apple secretword</w:t></w:r></w:p>"}),
                       testing::Compression::Stored);
    const std::string encrypted = word::crypto::encryptPackage(plain, u"qvz");
    const fs::path a = dir.write("docs/a.docx", encrypted);
    const std::string id = journalledRun();
    ASSERT_NE(readFile(a), encrypted) << "the run changed the document";

    const JournalRun run = runOf(id);
    const std::vector<JournalEntry> entries = readJournalEntries(run.folder);
    ASSERT_EQ(entries.size(), 1u);
    // The single entry holds the document's bytes exactly as they were on disk, still encrypted.
    EXPECT_EQ(readEntryBytes(entries[0]), encrypted);
    // No file in the journal folder, the index and lock included, may contain the plain word,
    // which the stored package would show unchanged if any decrypted copy were kept.
    for (const auto& file : fs::directory_iterator(run.folder))
        EXPECT_EQ(readFile(file.path()).find("secretword"), std::string::npos) << file.path();

    // Undo writes the encrypted bytes back, byte for byte.
    ASSERT_EQ(undoRun(run).documents.at(0).status, UndoStatus::Restored);
    EXPECT_EQ(readFile(a), encrypted);
}

TEST_F(RunJournalTest, ADamagedEntryIsListedAndTheOtherDocumentsAreUndone) {
    // An entry cut off (a power failure before the run flushed its journal)
    // or with a copy that no longer matches its digest.
    const std::vector<std::function<void(const fs::path&)>> damages = {
        [](const fs::path& entry) { fs::resize_file(entry, 0); },
        [](const fs::path& entry) {
            std::string bytes = readFile(entry);
            // Flipping the lowest bit of the last byte keeps the size but breaks the match with
            // the recorded digest.
            bytes.back() ^= 1;
            testing::writeFile(entry, bytes);
        },
    };
    // Each damage gets fresh documents and a fresh journal, since the previous pass changed and
    // undid the old ones.
    for (const auto& damage : damages) {
        const fs::path a = doc("a.docx", {"apple"});
        const fs::path b = doc("b.docx", {"apple"});
        const std::string aBefore = readFile(a);
        const JournalRun run = runOf(journalledRun());
        const std::vector<JournalEntry> entries = readJournalEntries(run.folder);
        ASSERT_EQ(entries.size(), 2u);
        // Entry order is not relied on: the damaged entry is whichever one belongs to b.
        const JournalEntry& broken = entries[0].document == b.string() ? entries[0] : entries[1];
        damage(broken.file);
        // b's state after the run is what the undo must leave in place.
        const std::string bAfterRun = readFile(b);

        const UndoResult result = undoRun(run);
        ASSERT_EQ(result.documents.size(), 2u);
        // Either b is left with a reason mentioning damage, or the document is a and was restored;
        // the damaged entry does not stop the other document's undo.
        for (const UndoDocument& d : result.documents) {
            if (d.status == UndoStatus::Left) {
                EXPECT_NE(text::toUtf8(d.reason).find("damaged"), std::string::npos) << text::toUtf8(d.reason);
            } else {
                EXPECT_EQ(d.path, a.string());
                EXPECT_EQ(d.status, UndoStatus::Restored);
            }
        }
        EXPECT_TRUE(result.anyLeft());
        EXPECT_EQ(readFile(a), aBefore);
        EXPECT_EQ(readFile(b), bAfterRun) << "a document whose copy is damaged is left as it is";
    }
}

TEST_F(RunJournalTest, AnUndoLeavesADocumentThatARunHolds) {
    const fs::path a = doc("a.docx", {"apple"});
    const std::string original = readFile(a);
    const std::string id = journalledRun();
    const std::string afterRun = readFile(a);
    {
        // What a run of this or another process holds while it edits the document.
        DocumentHold held = DocumentHold::take(fromPath(a), false);
        // While the hold is taken, undo leaves the document instead of writing over it.
        ASSERT_TRUE(held.held());
        const UndoResult result = undoRun(runOf(id));
        ASSERT_EQ(result.documents.size(), 1u);
        EXPECT_EQ(result.documents[0].status, UndoStatus::Left);
        EXPECT_EQ(readFile(a), afterRun);
    }
    // The first undo wrote nothing, so the same journal still restores a now that the hold has
    // gone out of scope.
    EXPECT_EQ(undoRun(runOf(id)).documents.at(0).status, UndoStatus::Restored);
    EXPECT_EQ(readFile(a), original);
}

TEST_F(RunJournalTest, TheJournalIsPrivateToItsUser) {
    doc("a.docx", {"apple"});
    const JournalRun run = runOf(journalledRun());
    // The state folder above the root, the root and the run's folder are each open to the user
    // only.
    for (const fs::path& folder : {root().parent_path(), root(), run.folder})
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    size_t files = 0;
    for (const auto& file : fs::directory_iterator(run.folder)) {
        // Each file in the run's folder is read and write for the user only.
        EXPECT_EQ(modeOf(file.path()), 0600u) << file.path();
        ++files;
    }
    EXPECT_EQ(files, 3u) << "index, lock and one entry; no temporary file left";
}

TEST_F(RunJournalTest, ARunThatChangesNothingKeepsNoJournal) {
    doc("a.docx", {"no fruit"});
    journalledRun();
    // The run had nothing to replace, so after finish no journal of it is listed.
    EXPECT_TRUE(listJournalRuns(root()).empty());
}

TEST_F(RunJournalTest, ADocumentIsNotReplacedWhenItsEntryCannotBeWritten) {
    const fs::path a = doc("a.docx", {"apple"});
    const std::string original = readFile(a);
    const auto journal = newJournal();
    // Removing the journal's folder before the run makes writing a's entry fail; the run must then
    // keep a unchanged and report the failure, not save without a copy.
    fs::remove_all(journal->folder());
    const std::vector<ReportEvent> reports = runWith(journal);
    EXPECT_EQ(readFile(a), original);
    ASSERT_FALSE(reports.empty());
    EXPECT_TRUE(reports[0].failed);
    EXPECT_NE(text::toUtf8(reports[0].reason).find("journal"), std::string::npos) << text::toUtf8(reports[0].reason);
    // Nothing was journalled, matching the unchanged document.
    EXPECT_EQ(journal->documents(), 0u);
}

TEST_F(RunJournalTest, TwoRunsAtOnceEachKeepTheirOwnJournal) {
    constexpr int kDocuments = 12;
    std::map<fs::path, std::string> originals;
    for (int i = 0; i < kDocuments; ++i) {
        const fs::path p = doc("d" + std::to_string(i) + ".docx", {"apple banana"});
        originals[p] = readFile(p);
    }
    Application other;
    // The other application shares the project and so the folder, but its only row replaces
    // banana, so both runs save the same documents, in an order the threads decide.
    other.CurrentProject() = app.CurrentProject();
    other.Items().Add(u"banana", u"kiwi", u"Normal Search", false, false, false, false, true, false, false, false,
                      false, false, false, false, false, false, false, u"Item-1");
    struct Run {
        Application* app;
        std::shared_ptr<RunJournal> journal;
        void operator()() {
            WordConnector connector;
            RunSettings settings;
            settings.journal = journal;
            connector.setRunSettings(settings);
            connector.StartReplace(*app, app->Items());
            journal->finish();
        }
    };
    Run first{&app, newJournal()}, second{&other, newJournal()};
    ASSERT_NE(first.journal->id(), second.journal->id());
    // std::ref hands these objects to the threads, so their journals can still be read here after
    // join.
    std::thread a(std::ref(first)), b(std::ref(second));
    a.join();
    b.join();
    // Every document was changed by at least one of the two, and each journal
    // holds exactly the documents its run changed.
    EXPECT_GE(first.journal->documents() + second.journal->documents(), size_t(kDocuments));
    // Undone in the reverse order of the saves: the later run first.
    for (const auto* run : {&second, &first}) undoRun(runOf(run->journal->id()));
    // Where first saved after second, second's undo left the document as changed since its run;
    // this pass in the opposite order restores those, and a repeated undo leaves documents that
    // are already back alone.
    for (const auto* run : {&first, &second}) undoRun(runOf(run->journal->id()));
    for (const auto& [path, bytes] : originals) EXPECT_EQ(readFile(path), bytes) << path;
}

TEST_F(RunJournalTest, OldJournalsAreRemovedBeyondTheLimit) {
    const fs::path a = dir / "docs" / "a.docx";
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        doc("a.docx", {"apple " + std::to_string(i)});
        ids.push_back(journalledRun());
    }
    // A journal holds a copy of the document besides its index, so one journal is larger than the
    // document itself.
    const uint64_t oneJournal = runOf(ids.back()).bytes;
    ASSERT_GT(oneJournal, readFile(a).size());

    // A run going on elsewhere is neither removed nor counted.
    JournalLock busy(runOf(ids[0]).folder);
    // The lock held here makes ids[0] count as a run still going on.
    ASSERT_TRUE(busy.held());
    // Keep at most 2 runs: the two newest, ids[3] and ids[2], stay, and so does the locked ids[0];
    // the listing is newest first.
    pruneJournals(root(), {2, JournalLimit{}.bytes});
    std::vector<std::string> kept;
    for (const JournalRun& run : listJournalRuns(root())) kept.push_back(run.id);
    EXPECT_EQ(kept, (std::vector<std::string>{ids[3], ids[2], ids[0]}));

    // The size bound: the newest run is kept whatever its size.
    pruneJournals(root(), {20, oneJournal / 2});
    kept.clear();
    for (const JournalRun& run : listJournalRuns(root())) kept.push_back(run.id);
    EXPECT_EQ(kept, (std::vector<std::string>{ids[3], ids[0]}));

    // A run's end prunes with its own limit.
    doc("a.docx", {"apple again"});
    // A limit of 1 run makes this run's end remove ids[3], while the locked ids[0] stays.
    const std::string last = journalledRun({1, JournalLimit{}.bytes});
    kept.clear();
    for (const JournalRun& run : listJournalRuns(root())) kept.push_back(run.id);
    EXPECT_EQ(kept, (std::vector<std::string>{last, ids[0]}));
}

// Runs and size are separated by a comma, and either part may be left out; a missing size becomes
// 5 GiB and missing runs become 20, and the size unit is a power of 1024 that may be written
// small, as in 2t.
TEST(JournalLimitText, ParsesRunsAndSize) {
    struct Case {
        const char* text;
        std::optional<JournalLimit> limit;
    };
    // Rejected: nothing given, zero runs or a zero size, a unit with no number, a sign, an unknown
    // unit, a size beyond 64 bits, and a third field.
    const Case cases[] = {
        {"20,5G", JournalLimit{20, 5ull << 30}},
        {"3", JournalLimit{3, 5ull << 30}},
        {",100M", JournalLimit{20, 100ull << 20}},
        {"7,4096", JournalLimit{7, 4096}},
        {"1,2t", JournalLimit{1, 2ull << 40}},
        {"", std::nullopt},
        {",", std::nullopt},
        {"0,1G", std::nullopt},
        {"5,0", std::nullopt},
        {"5,G", std::nullopt},
        {"-1", std::nullopt},
        {"5,1X", std::nullopt},
        {"5,99999999999T", std::nullopt},
        {"5,1G,2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseJournalLimit(c.text), c.limit) << c.text;
        if (c.limit) {
            // Formatting a parsed limit and parsing that text again must give the same limit, so a
            // stored limit reads back unchanged.
            EXPECT_EQ(parseJournalLimit(formatJournalLimit(*c.limit)), c.limit) << c.text;
        }
    }
}

}  // namespace
}  // namespace tarnwick
