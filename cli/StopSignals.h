#pragma once
// Stopping a run from outside (Ctrl+C, or a service manager's SIGTERM).
#include <csignal>

namespace tarnwick::cli {

// Set once a stop signal has arrived; the run then ends after the documents
// in hand.
const volatile std::sig_atomic_t& stopRequested();

// Installs the handlers of SIGINT and SIGTERM for the whole process.
void installStopSignalHandlers();

}  // namespace tarnwick::cli
