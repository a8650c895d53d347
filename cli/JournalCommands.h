#pragma once
// The command line's view of the run journals: --runs lists them, --undo
// undoes one (see run/RunJournal.h, run/RunUndo.h).
#include <ostream>
#include <string>

namespace tarnwick::cli {

// The exit status: 0 (the list written).
int listRuns(bool json, std::ostream& out);
// 0 every document back as it was before the run, 1 a document was left,
// 2 no such run or its journal cannot be undone (then a message on err).
int undoRun(const std::string& id, bool json, std::ostream& out, std::ostream& err);

}  // namespace tarnwick::cli
