#pragma once
// Undoing a journalled run (RunJournal.h): every document whose bytes are
// still those the run wrote gets back the bytes and file times it had before
// the run, in one atomic replacement each, held as a run holds it
// (DocumentHold.h). A document changed since, by anyone, is left as it is
// and named; one already back as it was is left too. So an undo killed part
// way leaves each document restored or as it was, and undoing again finishes
// the job or changes nothing.
#include <string>
#include <vector>

#include "run/RunJournal.h"

namespace tarnwick {

enum class UndoStatus {
    Restored,         // put back as it was before the run
    AlreadyAsBefore,  // it already had its bytes from before the run; untouched
    Left,             // untouched, for the reason given
};

struct UndoDocument {
    std::string path;  // native bytes; empty for a damaged entry that names none
    UndoStatus status = UndoStatus::Left;
    std::u16string reason;  // for Left
};

struct UndoResult {
    std::vector<UndoDocument> documents;  // in the order the run changed them
    bool anyLeft() const;
};

// The reason given for a document whose bytes are neither what the run wrote nor what it had before.
inline constexpr std::u16string_view kChangedAfterRun = u"The document changed after the run";

// Throws std::runtime_error when the journal cannot be undone at all: its
// run or another undo of it is still going on.
UndoResult undoRun(const JournalRun& run);

}  // namespace tarnwick
