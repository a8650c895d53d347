#pragma once
// Rows of a search/replace list that cannot find anything, found before a
// run starts, so that a run never spends its time on them and reports every
// document "without occurrences":
//
//   for (const RowProblem& p : rowsThatFindNothing(rows))
//       ...  // p.row (1-based), p.fault, p.detail (the pattern's own error)
//
// A row has at most one problem, the first of: no place ticked, an empty find
// text, a wildcard pattern that does not compile, a word-form row whose
// lexicon cannot be loaded.
#include <cstdint>
#include <string>
#include <vector>

#include "model/Entries.h"

namespace tarnwick {

enum class RowFault { NoPlace, EmptyFind, BadPattern, NoLexicon };

struct RowProblem {
    int32_t row;
    RowFault fault;
    std::string detail;  // the engine's description, for BadPattern and NoLexicon
};

std::vector<RowProblem> rowsThatFindNothing(const Entries& rows);

}  // namespace tarnwick
