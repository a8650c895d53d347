#include "run/RunUndo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/Utf.h"
#include "run/DocumentHold.h"
#include "run/NativePath.h"
#include "word/DocumentFile.h"
#include "word/crypto/Digest.h"

namespace tarnwick {
namespace {

// What the document had before the run, with its times, in place of what it
// has; the times are set on the new file before it takes the name, so the
// document is never seen restored with the run's times.
std::error_code restore(const std::string& path, const std::string& bytes, const FileTimes& times) {
    return replaceFileAtomically(path, [&](int fd) -> std::error_code {
        if (auto ec = writeAll(fd, bytes)) return ec;
        if (!times.LastAccessed.valid && !times.LastWritten.valid) return {};
        const timespec both[2] = {times.LastAccessed.valid ? times.LastAccessed.time : timespec{0, UTIME_OMIT},
                                  times.LastWritten.valid ? times.LastWritten.time : timespec{0, UTIME_OMIT}};
        if (::futimens(fd, both) != 0) return {errno, std::generic_category()};
        return {};
    });
}

UndoDocument undoDocument(const JournalEntry& entry) {
    UndoDocument result{entry.document, UndoStatus::Left, entry.damage};
    if (!entry.damage.empty()) return result;
    const std::u16string path = nativeBytesToText(entry.document);
    struct stat st {};
    if (::stat(entry.document.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        result.reason = u"The document no longer exists";
        return result;
    }
    // Held as a run holds it: no run of this or another process edits it meanwhile.
    DocumentHold hold = DocumentHold::take(path, false);
    if (!hold.held()) {
        result.reason = hold.reason();
        return result;
    }
    try {
        const std::string current = word::readDocumentFile(entry.document);
        if (word::crypto::sha256Hex(current) != entry.afterSha256) {
            // Back as it was already (an earlier undo), or changed by someone since.
            if (current.size() == entry.beforeSize && current == readEntryBytes(entry))
                result.status = UndoStatus::AlreadyAsBefore;
            else
                result.reason = kChangedAfterRun;
        } else if (auto ec = restore(entry.document, readEntryBytes(entry), entry.times)) {
            result.reason = u"The document could not be restored: " + text::fromUtf8(ec.message());
        } else {
            result.status = UndoStatus::Restored;
        }
    } catch (const std::exception& e) {
        result.reason = text::fromUtf8(e.what());
    }
    return result;
}

}  // namespace

bool UndoResult::anyLeft() const {
    return std::any_of(documents.begin(), documents.end(),
                       [](const UndoDocument& d) { return d.status == UndoStatus::Left; });
}

UndoResult undoRun(const JournalRun& run) {
    JournalLock lock(run.folder);
    if (!lock.held()) throw std::runtime_error("The run " + run.id + " or an undo of it is still going on");
    const std::vector<JournalEntry> entries = readJournalEntries(run.folder);
    UndoResult result;
    // Newest first: a document the run changed twice goes back step by step.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
        result.documents.push_back(undoDocument(*entry));
    std::reverse(result.documents.begin(), result.documents.end());
    markJournalUndone(run);
    return result;
}

}  // namespace tarnwick
