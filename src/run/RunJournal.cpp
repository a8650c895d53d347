/*
 * Keeps, for each run, the bytes each document had before the run replaced it, so that the run can
 * be undone. Each run has a private folder under the state folder, named by its id, holding an
 * index file, a lock file and one numbered entry per saved document. begin makes the folder, takes
 * the lock and writes an index with finished 0. saveWithJournal calls record before a document is
 * replaced, and withdraw if the save fails. finish flushes the entries, stamps the index or
 * removes a folder with no entries, releases the lock and prunes older runs. The reading side
 * lists runs, checks entries, returns the saved bytes and marks a run undone.
 */
#include "run/RunJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/ErrorLog.h"
#include "base/XdgFolders.h"
#include "run/NativePath.h"
#include "word/DocumentFile.h"
#include "word/crypto/Digest.h"
#include "word/package/Zip.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

// The file name of a run folder's index, beside the lock file and the entries.
constexpr std::string_view kIndexName = "run";
constexpr std::string_view kLockName = "lock";
constexpr std::string_view kEntrySuffix = ".entry";
// Readers check these first lines before parsing anything; an index without its line is not read,
// and an entry without its line is reported damaged.
constexpr std::string_view kIndexMagic = "tarnwick run journal 1";
constexpr std::string_view kEntryMagic = "tarnwick journal entry 1";
// Owner-only read and write for files; owner-only access for folders.
constexpr mode_t kPrivateFile = 0600;
constexpr mode_t kPrivateFolder = 0700;
// An entry's header: a path of PATH_MAX bytes, in hexadecimal, and the rest.
constexpr size_t kMaxHeader = 16384;

RoutineLog journalLog(const char* routine) {
    return RoutineLog(routine, Origin::Module, "RunJournal");
}

// Throws with the step, the path and the system's text for err, e.g. "... folder could not be
// made: /x: Permission denied".
[[noreturn]] void fail(const std::string& what, const fs::path& path, int err) {
    throw std::runtime_error(what + " " + path.string() + ": " + std::strerror(err));
}

// Paths may hold any byte but a NUL; in hexadecimal a line holds them all.
std::string hex(std::string_view bytes) {
    // Each byte becomes two lower-case digits, high nibble first: "/a" gives "2f61".
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

std::string crcHex(uint32_t crc) {
    char text[16];
    // The value is zero-padded to 8 digits, the length readJournalEntries requires: 0x1f gives
    // "0000001f".
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

std::optional<std::string> unhex(std::string_view text) {
    // An odd length cannot be whole bytes.
    if (text.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // Both characters must be consumed, so "1g" is refused rather than read as 1.
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

// The folder and any missing folder above it, each made private; the two of
// the program's own ("tarnwick", "runs") are made private even when they exist.
void makePrivateFolders(const fs::path& root) {
    fs::path made;
    for (const fs::path& part : root) {
        // The path is built one component at a time; a component that already exists is not an
        // error.
        made /= part;
        if (::mkdir(made.c_str(), kPrivateFolder) != 0 && errno != EEXIST)
            fail("The journal folder could not be made:", made, errno);
    }
    for (const fs::path& own : {root.parent_path(), root}) {
        struct stat st {};
        // The mask keeps the setuid, setgid and sticky bits, so any extra bit also triggers the
        // chmod; a folder owned by another user is left alone, and a failed chmod is ignored.
        if (::stat(own.c_str(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 07777) != kPrivateFolder)
            (void)::chmod(own.c_str(), kPrivateFolder);
    }
}

// The start to the millisecond, UTC, then a random part: ids sort as the runs began.
std::string newRunId() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    char stamp[32];
    // A fixed-width YYYYMMDD-HHMMSS stamp, so that comparing ids as text compares start times.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::random_device random;
    char rest[40];
    // The milliseconds are three digits from 0 to 999, and 16 random bits are written as four hex
    // digits to set apart runs started in the same millisecond.
    std::snprintf(rest, sizeof rest, ".%03ld-%04x", now.tv_nsec / 1000000, random() & 0xffffu);
    return std::string(stamp) + rest;
}

void writePrivateFile(const fs::path& path, std::string_view header, std::string_view body = {}) {
    const std::error_code ec = replaceFileAtomically(
        path,
        [&](int fd) {
            std::error_code written = writeAll(fd, header);
            // The body is written only if the header went through.
            return written ? written : writeAll(fd, body);
        },
        kPrivateFile);
    if (ec) throw std::runtime_error("The journal could not be written: " + path.string() + ": " + ec.message());
}

// An entry, whole under its name before the document it records is replaced:
// written beside its name and renamed to it, so a reader (and an undo after
// the run was killed) finds either no entry or a complete one. It is not
// flushed here: a flush per document would cost about as much as the save
// of the document itself; the run flushes its journal once when it ends
// (see RunJournal::finish), as it flushes the folders of its documents.
void writeEntryFile(const fs::path& path, std::string_view header, std::string_view body) {
    // The leading dot and the ".partial" suffix keep the file from ending in ".entry", so listings
    // skip it until the rename.
    const fs::path partial = path.parent_path() / ("." + path.filename().string() + ".partial");
    // O_TRUNC overwrites a partial file left by a killed run; O_NOFOLLOW refuses a symbolic link
    // at that name.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    if (fd < 0) fail("The journal could not be written:", partial, errno);
    std::error_code ec = writeAll(fd, header);
    if (!ec) ec = writeAll(fd, body);
    // Its way to the disk starts now, without waiting: the flush at the end
    // of the run then finds little left to write.
    if (!ec) (void)::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    // A close error is reported only when no earlier error is already held.
    if (::close(fd) != 0 && !ec) ec = {errno, std::generic_category()};
    if (!ec && ::rename(partial.c_str(), path.c_str()) != 0) ec = {errno, std::generic_category()};
    // On any failure the partial file is removed, so no half-written entry is left under either
    // name.
    if (ec) {
        ::unlink(partial.c_str());
        throw std::runtime_error("The journal could not be written: " + path.string() + ": " + ec.message());
    }
}

std::string indexText(const std::string& id, std::time_t started, const RunSource& source, std::time_t finished,
                      std::time_t undone) {
    // One "name value" line per field; finished and undone stay 0 until set, and the source path
    // is hex so any byte fits on its line.
    std::ostringstream out;
    out << kIndexMagic << "\nid " << id << "\nstarted " << started << "\nsource "
        << (source.folder ? "folder " : "list ") << hex(source.path) << "\nfinished " << finished << "\nundone "
        << undone << "\n";
    return out.str();
}

// The lines of a header as name and value, up to the first empty line.
std::vector<std::pair<std::string, std::string>> headerLines(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> lines;
    size_t at = 0;
    while (at < text.size()) {
        // A last line with no newline is still taken.
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The first empty line ends the header; the entry's saved bytes follow it.
        if (line.empty()) break;
        const size_t space = line.find(' ');
        // A line without a space gives an empty value.
        lines.emplace_back(std::string(line.substr(0, space)),
                           space == std::string_view::npos ? std::string() : std::string(line.substr(space + 1)));
    }
    return lines;
}

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x" and "" are refused.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string timeFields(const FileTime& t) {
    // Three numbers separated by spaces: a valid time of 5 s and 7 ns gives "1 5 7".
    return std::to_string(t.valid ? 1 : 0) + " " + std::to_string(t.time.tv_sec) + " " + std::to_string(t.time.tv_nsec);
}

bool parseTime(const std::string& text, FileTime& t) {
    std::istringstream in(text);
    int valid = 0;
    long long sec = 0, nsec = 0;
    // A value outside one second's nanoseconds is refused; any valid field other than 1 reads as
    // not valid.
    if (!(in >> valid >> sec >> nsec) || nsec < 0 || nsec > 999999999) return false;
    t.valid = valid == 1;
    t.time.tv_sec = static_cast<time_t>(sec);
    t.time.tv_nsec = static_cast<long>(nsec);
    return true;
}

std::string readStart(const fs::path& path, size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(limit, '\0');
    in.read(text.data(), static_cast<std::streamsize>(limit));
    // A file shorter than the limit gives all its bytes; a file that cannot be opened gives an
    // empty string.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::optional<JournalRun> readIndex(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_regular_file(folder / kIndexName, ec)) return std::nullopt;
    const std::string text = readStart(folder / kIndexName, kMaxHeader);
    if (!text.starts_with(kIndexMagic)) return std::nullopt;
    JournalRun run;
    run.folder = folder;
    // Parsing starts past the magic line and its newline; unknown names are ignored.
    for (const auto& [name, value] : headerLines(text.substr(kIndexMagic.size() + 1))) {
        if (name == "id") run.id = value;
        // A numeric field that does not parse discards the whole index, not just that field.
        if (name == "started" && !parseNumber(value, run.started)) return std::nullopt;
        if (name == "finished" && !parseNumber(value, run.finished)) return std::nullopt;
        if (name == "undone" && !parseNumber(value, run.undone)) return std::nullopt;
        if (name == "source") {
            const size_t space = value.find(' ');
            if (space == std::string::npos) return std::nullopt;
            // Any kind other than "folder" reads as a list.
            run.source.folder = value.substr(0, space) == "folder";
            auto path = unhex(std::string_view(value).substr(space + 1));
            if (!path) return std::nullopt;
            run.source.path = *path;
        }
    }
    // The id must match the folder's name, so a renamed folder is not taken for a run.
    if (run.id != folder.filename().string()) return std::nullopt;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        // Temporary names are left out of the document count; the byte total covers every file,
        // the index and the lock included.
        if (name.ends_with(kEntrySuffix) && !parseTemporaryFileName(name)) ++run.documents;
        run.bytes += item.file_size(ec);
    }
    return run;
}

// Every run folder under root, newest first; those without a readable index
// (a run killed while it began) by name and size alone.
std::vector<JournalRun> runFolders(const fs::path& root, bool withUnreadable) {
    std::vector<JournalRun> runs;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(root, ec)) {
        // Symbolic links are skipped even when they point to folders.
        if (!item.is_directory(ec) || item.is_symlink(ec)) continue;
        if (auto run = readIndex(item.path())) {
            runs.push_back(std::move(*run));
        } else if (withUnreadable) {
            JournalRun unreadable;
            unreadable.id = item.path().filename().string();
            unreadable.folder = item.path();
            for (const auto& file : fs::directory_iterator(item.path(), ec)) unreadable.bytes += file.file_size(ec);
            runs.push_back(std::move(unreadable));
        }
    }
    // Ids begin with their start time.
    std::sort(runs.begin(), runs.end(), [](const JournalRun& a, const JournalRun& b) { return a.id > b.id; });
    return runs;
}

}  // namespace

std::optional<JournalLimit> parseJournalLimit(std::string_view text) {
    JournalLimit limit;
    // The form is "runs,size" with either part possibly empty: "5,2G" gives 5 runs and 2147483648
    // bytes, ",512K" sets only 524288 bytes, and "5" sets only the run count.
    const size_t comma = text.find(',');
    const std::string_view runs = text.substr(0, comma);
    const std::string_view size = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    if (runs.empty() && size.empty()) return std::nullopt;
    // Zero runs is refused.
    if (!runs.empty() && (!parseNumber(runs, limit.runs) || limit.runs == 0)) return std::nullopt;
    if (!size.empty()) {
        static constexpr std::string_view kUnits = "KMGT";
        std::string_view digits = size;
        unsigned shift = 0;
        if (const size_t unit = kUnits.find(static_cast<char>(std::toupper(size.back())));
            unit != std::string_view::npos) {
            // K, M, G and T shift by 10, 20, 30 and 40 bits; the suffix may be lower case.
            shift = 10 * static_cast<unsigned>(unit + 1);
            digits.remove_suffix(1);
        }
        uint64_t amount = 0;
        // Refuses an amount that would overflow: with T the largest amount allowed is 16777215.
        if (!parseNumber(digits, amount) || amount == 0 || amount > (UINT64_MAX >> shift)) return std::nullopt;
        limit.bytes = amount << shift;
    }
    return limit;
}

std::string formatJournalLimit(const JournalLimit& limit) {
    static constexpr std::string_view kUnits = "KMGT";
    uint64_t amount = limit.bytes;
    std::string unit;
    for (char u : kUnits) {
        // The amount is divided while it divides evenly, giving the largest exact unit: 3145728
        // gives "3M", 1572864 gives "1536K", and 0 gives "0".
        if (amount == 0 || amount % 1024 != 0) break;
        amount /= 1024;
        unit = std::string(1, u);
    }
    return std::to_string(limit.runs) + "," + std::to_string(amount) + unit;
}

fs::path journalRoot() {
    return xdgStateHome() / "tarnwick" / "runs";
}

JournalLock::JournalLock(const fs::path& folder) {
    const fs::path path = folder / kLockName;
    mFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kPrivateFile);
    // The lock is exclusive and non-blocking, so a folder another holder has locked gives held()
    // false at once; the lock ends when the descriptor is closed.
    if (mFd >= 0 && ::flock(mFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(mFd);
        mFd = -1;
    }
}

JournalLock::~JournalLock() {
    if (mFd >= 0) ::close(mFd);
}

std::unique_ptr<RunJournal> RunJournal::begin(const RunSource& source, JournalLimit limit, const fs::path& root) {
    // Parent folders must exist before the run's own folder can be made.
    makePrivateFolders(root);
    std::unique_ptr<RunJournal> journal(new RunJournal());
    journal->mRoot = root;
    journal->mSource = source;
    // A relative source is made absolute against the current directory, so the index still names
    // it when read from elsewhere; if that fails it stays as given.
    if (!source.path.empty() && !fs::path(source.path).is_absolute()) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(source.path, ec);
        if (!ec) journal->mSource.path = absolute.native();
    }
    journal->mLimit = limit;
    journal->mStarted = std::time(nullptr);
    // A run of another process may begin in the same second.
    for (int attempt = 0;; ++attempt) {
        journal->mId = newRunId();
        journal->mFolder = root / journal->mId;
        // On EEXIST a fresh id is tried, for 101 tries in all.
        if (::mkdir(journal->mFolder.c_str(), kPrivateFolder) == 0) break;
        if (errno != EEXIST || attempt == 100) fail("The journal folder could not be made:", journal->mFolder, errno);
    }
    // The lock is taken before the index exists, so pruning, which needs the lock, passes over a
    // run that is just beginning.
    journal->mLock = std::make_unique<JournalLock>(journal->mFolder);
    if (!journal->mLock->held()) fail("The journal could not be locked:", journal->mFolder, errno);
    // The index is written with finished and undone 0: the run is in progress.
    writePrivateFile(journal->mFolder / kIndexName, indexText(journal->mId, journal->mStarted, journal->mSource, 0, 0));
    return journal;
}

RunJournal::~RunJournal() {
    // A journal dropped without finish still flushes, stamps the index and prunes.
    finish();
}

size_t RunJournal::record(const fs::path& document, std::string_view before, std::string_view after,
                          const FileTimes& times) {
    std::string header;
    try {
        // Undone later, perhaps from another folder.
        const fs::path where = document.is_absolute() ? document : fs::absolute(document);
        // The header names the document in hex, the CRC-32 and size of the bytes being saved, the
        // SHA-256 of the new content and the two file times, then ends with an empty line.
        header = std::string(kEntryMagic) + "\ndocument " + hex(where.native()) + "\nbefore " +
                 crcHex(word::crc32Of(before)) + " " + std::to_string(before.size()) + "\nafter " +
                 word::crypto::sha256Hex(after) + "\naccessed " + timeFields(times.LastAccessed) + "\nmodified " +
                 timeFields(times.LastWritten) + "\n\n";
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("The journal could not be written: ") + e.what());
    }
    size_t number = 0;
    {
        std::lock_guard lock(mMutex);
        // Numbers are handed out under the mutex so concurrent saves get distinct entries, while
        // the write itself runs outside the mutex.
        number = mNext++;
    }
    char name[32];
    // Six zero-padded digits, e.g. "000007", so that sorting by name sorts by number.
    std::snprintf(name, sizeof name, "%06zu", number);
    writeEntryFile(mFolder / (name + std::string(kEntrySuffix)), header, before);
    std::lock_guard lock(mMutex);
    // The entry is counted only once its file is in place under its name.
    ++mDocuments;
    return number;
}

void RunJournal::withdraw(size_t entry) {
    // The number must have come from record; the count drops only when a file was actually
    // removed.
    char name[32];
    std::snprintf(name, sizeof name, "%06zu", entry);
    std::error_code ec;
    if (fs::remove(mFolder / (name + std::string(kEntrySuffix)), ec)) {
        std::lock_guard lock(mMutex);
        --mDocuments;
    }
}

size_t RunJournal::documents() const {
    std::lock_guard lock(mMutex);
    return mDocuments;
}

void RunJournal::finish() {
    // Later calls do nothing, so finish and the destructor may both run.
    if (mFinished) return;
    mFinished = true;
    auto log = journalLog("finish");
    try {
        std::error_code ec;
        if (documents() == 0) {
            // A run that saved nothing leaves no folder.
            fs::remove_all(mFolder, ec);
        } else {
            // The entries reach the disk before the index says the run finished.
            if (const int fd = ::open(mFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
                if (::syncfs(fd) != 0) log.fail(errno, "The journal " + mFolder.string() + " could not be flushed");
                ::close(fd);
            }
            writePrivateFile(mFolder / kIndexName, indexText(mId, mStarted, mSource, std::time(nullptr), 0));
        }
        // The lock is released before pruning, so pruning can take the lock on this run as well.
        mLock.reset();
        pruneJournals(mRoot, mLimit);
    } catch (const std::exception& e) {
        log.fail(e);
    }
}

void saveWithJournal(RunJournal* journal, const fs::path& document, std::string_view before, const FileTimes& times,
                     const std::function<void(const word::BeforeReplace&)>& save) {
    // Without a journal, save gets an empty callback.
    if (!journal) return save({});
    std::optional<size_t> entry;
    try {
        // save is expected to call back with the new bytes before it replaces the document, so the
        // entry exists before the document changes.
        save([&](std::string_view after) { entry = journal->record(document, before, after, times); });
    } catch (...) {
        // An entry made before the save failed is removed, and the error goes on to the caller.
        if (entry) journal->withdraw(*entry);
        throw;
    }
}

std::vector<JournalRun> listJournalRuns(const fs::path& root) {
    return runFolders(root, false);
}

std::optional<JournalRun> findJournalRun(std::string_view id, const fs::path& root) {
    const std::vector<JournalRun> runs = listJournalRuns(root);
    // "last" means the newest run with a readable index; other ids must match exactly.
    if (id == "last") {
        if (runs.empty()) return std::nullopt;
        return runs.front();
    }
    for (const JournalRun& run : runs)
        if (run.id == id) return run;
    return std::nullopt;
}

std::vector<JournalEntry> readJournalEntries(const fs::path& folder) {
    std::vector<JournalEntry> entries;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        // Partial files and temporary names are skipped.
        if (!name.ends_with(kEntrySuffix) || parseTemporaryFileName(name)) continue;
        const std::string text = readStart(item.path(), kMaxHeader);
        // The header must end within the first kMaxHeader bytes.
        bool ok = text.starts_with(kEntryMagic) && text.find("\n\n") != std::string::npos;
        JournalEntry entry;
        entry.file = item.path();
        int fields = 0;
        if (ok) {
            for (const auto& [key, value] : headerLines(std::string_view(text).substr(kEntryMagic.size() + 1))) {
                ++fields;
                if (key == "document") {
                    auto path = unhex(value);
                    ok = ok && path && !path->empty();
                    if (path) entry.document = *path;
                } else if (key == "before") {
                    const size_t space = value.find(' ');
                    entry.beforeCrc32 = value.substr(0, space);
                    ok = ok && space != std::string::npos &&
                         parseNumber(std::string_view(value).substr(space + 1), entry.beforeSize);
                } else if (key == "after") {
                    entry.afterSha256 = value;
                } else if (key == "accessed") {
                    ok = ok && parseTime(value, entry.times.LastAccessed);
                } else if (key == "modified") {
                    ok = ok && parseTime(value, entry.times.LastWritten);
                } else {
                    // Unknown keys do not count toward the five expected ones.
                    --fields;
                }
            }
        }
        // An entry missing a field, failing to parse, or with a CRC not of 8 characters or a
        // digest not of 64 is still listed, with its damage text, so the caller can report it.
        if (!ok || fields != 5 || entry.beforeCrc32.size() != 8 || entry.afterSha256.size() != 64)
            entry.damage = u"The journal's record of this document is damaged (" + fromPath(item.path()) +
                           u"); the document was not undone";
        entries.push_back(std::move(entry));
    }
    // File-name order is the order record numbered them.
    std::sort(entries.begin(), entries.end(),
              [](const JournalEntry& a, const JournalEntry& b) { return a.file.filename() < b.file.filename(); });
    return entries;
}

std::string readEntryBytes(const JournalEntry& entry) {
    std::string bytes;
    try {
        // The read allows the largest document plus a full header.
        bytes = word::readDocumentFile(entry.file, word::kMaxDocumentBytes + kMaxHeader);
        const size_t end = bytes.find("\n\n");
        if (end == std::string::npos) throw std::runtime_error("no header");
        bytes.erase(0, end + 2);
        // The saved bytes must match the size and CRC-32 from the header.
        if (bytes.size() != entry.beforeSize || crcHex(word::crc32Of(bytes)) != entry.beforeCrc32)
            throw std::runtime_error("its copy of the document differs from the copy the run made");
    } catch (const std::exception& e) {
        // Every failure, including the read itself, is rethrown with one wording.
        throw std::runtime_error("The journal's copy of the document is damaged (" + std::string(e.what()) + ")");
    }
    return bytes;
}

void markJournalUndone(const JournalRun& run) {
    // The finish time is kept as read and undone becomes now.
    writePrivateFile(run.folder / kIndexName,
                     indexText(run.id, run.started, run.source, run.finished, std::time(nullptr)));
}

void pruneJournals(const fs::path& root, JournalLimit limit) {
    auto log = journalLog("pruneJournals");
    size_t kept = 0;
    uint64_t bytes = 0;
    bool full = false;
    // Runs are taken newest first, unreadable folders included.
    for (const JournalRun& run : runFolders(root, true)) {
        JournalLock lock(run.folder);
        // A run whose lock another holder has, such as a run still in progress, is neither counted
        // nor removed.
        if (!lock.held()) continue;
        if (!full) {
            ++kept;
            bytes += run.bytes;
            // The newest runs are kept until one goes past the run count, or past the byte total
            // when more than one is kept. That run and every older one are removed. With a limit
            // of 3 and runs A to E, D and E go; the newest run is never removed for size alone.
            full = kept > limit.runs || (bytes > limit.bytes && kept > 1);
            if (!full) continue;
        }
        std::error_code ec;
        fs::remove_all(run.folder, ec);
        // A failed removal is logged, and pruning goes on with the next run.
        if (ec) log.fail(0, "The journal " + run.folder.string() + " could not be removed: " + ec.message());
    }
}

}  // namespace tarnwick
