#pragma once
// The whole of a run's results in a file the user names: .csv or .xlsx (one
// line per document, row and place, as a spreadsheet reads it) or .json
// (the very report of the command line's --json).
//
//   if (auto why = writeResults(path, *form, report)) { /* tell the user */ }
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/RunReport.h"

namespace tarnwick::gui {

enum class ResultsForm { Csv, Xlsx, Json };

// The form a file name's extension names, in any letter case; none for another one.
std::optional<ResultsForm> resultsFormOf(const std::filesystem::path& path);

// Replaces the file whole, or leaves it as it was and gives the reason.
// findTexts: the run's rows' find texts, in list order (the report's are its own).
std::optional<std::string> writeResults(const std::filesystem::path& path, ResultsForm form,
                                        const cli::RunReport& report, const std::vector<std::u16string>& findTexts);

}  // namespace tarnwick::gui
