#pragma once
// One listed replacement or occurrence of a --json report read back: by the
// run that approves a preview, and by the merge of a search's slices.
#include <optional>

#include "JsonValue.h"
#include "run/ReplacementRecord.h"

namespace tarnwick::cli {

// nullopt when the entry lacks a valid row, place, n or one of its texts.
// An occurrence has no replacement (withReplacement false).
std::optional<ReplacementRecord> recordFromJson(const JsonValue& item, bool withReplacement);

}  // namespace tarnwick::cli
