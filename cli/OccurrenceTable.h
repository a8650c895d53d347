#pragma once
// The replacements (or occurrences) a run listed, as a table for those who
// review in a spreadsheet: one row each, with the document's path.
#include <optional>
#include <string>

#include "RunReport.h"

namespace tarnwick::cli {

// Writes a .csv or .xlsx table (by the file's extension) replacing any file
// there whole; the reason when it could not.
std::optional<std::string> writeOccurrenceTable(const std::string& path, const RunReport& report);

}  // namespace tarnwick::cli
