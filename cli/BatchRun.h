#pragma once
// One run of the command line: on the calling thread through StartReplace
// (one job), or split over several workers, each with its own connector and
// its own copy of the rows, their reports put back into run order.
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
    bool searchOnly = false;
    RunSettings settings;
};

// interrupt: set by the interrupt signal; the run stops after the documents in hand.
void runBatch(Application& app, Entries& rows, const BatchOptions& options, Messages& messages, Progress& progress,
              const volatile std::sig_atomic_t& interrupt, RunReport& report);

}  // namespace tarnwick::cli
