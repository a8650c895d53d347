#pragma once
// The walk that yields the documents of a run, in run order: the files of a
// folder (sorted by name), then its subfolders, depth first; or the lines of
// a path list. One walk for every way a run goes: a run with one job walks
// twice, once to count (getFilesCount, so that the progress display knows
// the total before the first document is opened) and once to hand each
// document to its worker (getFolders); a run over several workers walks once
// and does both while its workers start on the first documents.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/Shard.h"

namespace tarnwick {

class clsProjectWord;

// A document of a run in run order: a file to process, or one that is only
// reported among the errors, never opened: an owner file, or a path that
// cannot be processed (refusal says why).
struct RunItem {
    std::u16string path;
    bool ownerFile = false;
    std::u16string refusal;
};

// What a walk is for. Each pass logs the failures of a folder walk under the
// routine that owns that walk, so that one job and many write the same lines.
enum class WalkPass {
    Count,    // getFilesCount: counts only, and goes on when a stop is asked for
    Process,  // getFolders: hands on each document; ends at a stop
    Both,     // a run over several workers: counts and hands on; ends at a stop
};

struct RunWalk {
    const clsProjectWord& project;
    const Shard& shard;
    WalkPass pass;
    // Each document of the shard in run order (not called by a counting pass).
    std::function<void(RunItem&&)> take;
    // After each file and each subfolder of a folder walk, and after each
    // document of a path list: lets the window's events run.
    std::function<void()> between;
};

// Walks the folder tree (its subfolders when the project includes them) and
// returns the documents found, owner files left out. An entry named like a
// document that is no regular file (a FIFO, a device, a dangling link) is
// one of them, refused. A folder that cannot be listed is logged and passed
// over with its subfolders; the rest goes on.
int32_t walkFolder(const std::u16string& folder, const RunWalk& walk);
// The same over the lines of a path list: the files that exist and are not
// empty (a missing or empty one is passed over without a log line). A line
// that names no regular file, or the same file as an earlier line (links
// resolved), is refused: a run processes a document once.
int32_t walkList(const std::vector<std::u16string>& paths, const RunWalk& walk);

// The one walk of a run over several workers (WalkPass::Both) over the
// project's folder or path list: each document handed to `take` as soon as
// its folder has been listed, so that the workers start before the walk of a
// large tree ends. totalFiles gets the count the progress display uses
// (complete once the walk has returned). A stop (gCancelRun) ends the walk:
// a tree on a slow file server can take long to walk. False when a path list
// yields nothing.
bool walkRun(const clsProjectWord& project, const Shard& shard, const std::function<void(RunItem&&)>& take,
             int32_t& totalFiles);
// The same, gathered; nullopt when a path list yields nothing.
std::optional<std::vector<RunItem>> planRun(const clsProjectWord& project, int32_t& totalFiles,
                                            const Shard& shard = {});

}  // namespace tarnwick
