#pragma once
// The --json reports of the slices of one job (--shard K/N on several
// machines) merged into the report a single run over every document gives.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RunReport.h"

namespace tarnwick::cli {

// The order a folder walk reports documents in, from their paths alone: a
// folder's files by name, then its subfolders by name, each walked whole.
bool walkOrderBefore(std::string_view a, std::string_view b);

// pathList: the path list the slices ran over, whose order a run keeps; null
// for a folder walk. nullopt with a message in error when a report cannot
// be read, is not a report, or does not belong to the same job as the others.
std::optional<RunReport> mergeReports(const std::vector<std::string>& files,
                                      const std::vector<std::u16string>* pathList, std::string& error);

}  // namespace tarnwick::cli
