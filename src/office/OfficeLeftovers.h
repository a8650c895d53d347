#pragma once
// The private folders of converters (see OfficeConverter) carry this host's
// name and the process id of the program that made them, as temporary files
// do. A program that was killed (SIGKILL, the OOM killer) could not remove
// its folder, and when its helper was killed with it, the office it started
// may still run there: the next run on this host ends those offices and
// removes the folders of processes that are gone. Folders of other hosts
// (a shared temporary folder), of living processes and of other users stay.
#include <filesystem>
#include <string>

namespace tarnwick::office {

// The name pattern of a new private folder, for mkdtemp.
std::string privateFolderPattern();

// Ends the processes still running from the leftover private folders in
// tempFolder (those whose command line names the folder) and removes the
// folders. Failures are ignored: a leftover costs only space.
void removeOfficeLeftovers(const std::filesystem::path& tempFolder);

}  // namespace tarnwick::office
