#pragma once
// A run split over several workers, each with its own connector and its own
// copy of the rows. The documents are taken one by one in run order, as the
// walk finds them; each report is handed on as soon as every earlier document has been reported,
// so a reader sees the reports in the order one job would give them.
#include <cstdint>
#include <functional>
#include <string>

#include "run/ReportEvent.h"
#include "run/RunSettings.h"

namespace tarnwick {

class Application;
class Entries;
class Messages;

// The most documents a run processes at a time.
constexpr unsigned kMaxJobs = 1024;

// How many documents a run processes at a time: an explicit request (the
// command line's --jobs; 0 = none) first, then the project's value (0 = not
// set), then one per core, and never fewer than one.
unsigned documentsAtATime(unsigned requested, int32_t projectValue, unsigned cores);

struct ParallelRunOptions {
    unsigned jobs = 1;
    RunSettings settings;  // the run's mode among them
};

struct ParallelRunResult {
    bool planned = false;  // false: the path list yielded nothing
    int32_t totalFiles = 0;
    int32_t processedCount = 0;
    // The folders the run saved documents into, each flushed once at its end.
    size_t foldersFlushed = 0;
};

struct ParallelRunHooks {
    // Called on the calling thread once the walk has found every document,
    // before any report is delivered. The workers start on the first
    // documents the walk finds, so some may be done by then.
    std::function<void(int32_t totalFiles)> planned;
    // The reports in run order, one call at a time, on a worker thread (on
    // the calling thread for those held back until planned).
    std::function<void(const ReportEvent&)> deliver;
    // Called on the calling thread about every 20 ms while the workers run
    // and while the walk finds documents (before planned, then): documents
    // finished so far and the path of the latest.
    std::function<void(int32_t done, const std::u16string& latest)> poll;
};

// The workers stop taking documents once gCancelRun is set, and the walk
// stops; the documents in hand are finished and reported, and totalFiles
// counts what the walk had found. The renames of the run's saves are made
// durable together when it ends, however it ends (see DeferredFolderSync).
// app is only read. messages may be asked from several workers; they are
// asked one at a time.
ParallelRunResult runParallel(const Application& app, const Entries& rows, const ParallelRunOptions& options,
                              Messages& messages, const ParallelRunHooks& hooks);

}  // namespace tarnwick
