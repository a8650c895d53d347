#pragma once
// Stopping a run from outside: Ctrl+C, or a service manager's SIGTERM. The
// first stop signal ends the run after the documents in hand; a second one
// ends the process at once, with 128 + the signal's number as its status
// (a worker blocked on a document would otherwise hold the run forever).
#include <csignal>

namespace tarnwick::cli {

// Set once a stop signal has arrived.
const volatile std::sig_atomic_t& stopRequested();

// Installs the handlers of SIGINT and SIGTERM for the whole process.
void installStopSignalHandlers();

}  // namespace tarnwick::cli
