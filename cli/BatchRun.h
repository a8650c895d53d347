#pragma once
// One run of the command line: on the calling thread through StartReplace
// (one job: the run's walk with the calling thread as its one worker), or
// split over several workers, each with its own connector and its own copy of
// the rows, their reports put back into run order.
#include <atomic>
#include <csignal>

#include "RunReport.h"
#include "run/RunSettings.h"

namespace tarnwick {
class Application;
class Entries;
class Messages;
}  // namespace tarnwick

namespace tarnwick::cli {

class Progress;

struct BatchOptions {
    unsigned jobs = 1;
    RunSettings settings;  // the run's mode among them
};

// interrupt: set by the interrupt signal; the run stops after the documents in hand.
void runBatch(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
              const volatile std::sig_atomic_t& interrupt, RunReport& report);

}  // namespace tarnwick::cli
