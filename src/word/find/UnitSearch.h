#pragma once
// The quick part of a search: the next place where the first character of a
// find text can stand, looked for among a few code units at once.
#include <string_view>

namespace tarnwick::word::find {

// The most units findAnyUnit looks for at once.
inline constexpr size_t kMaxSearchUnits = 4;

// The first of [p, stop) that equals one of the units (1 to kMaxSearchUnits
// of them), or stop.
const char16_t* findAnyUnit(const char16_t* p, const char16_t* stop, std::u16string_view units);

// Every code unit that folds to `folded` (foldUnitTable), when `folded` is
// ASCII and there are at most kMaxSearchUnits of them; empty otherwise.
std::u16string_view unitsFoldingTo(char16_t folded);

}  // namespace tarnwick::word::find
