#include "StopSignals.h"

#include <signal.h>

namespace tarnwick::cli {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;

extern "C" void onStopSignal(int) {
    gStopRequested = 1;
}

}  // namespace

const volatile std::sig_atomic_t& stopRequested() {
    return gStopRequested;
}

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // A second interrupt ends the program at once; that is safe too, since
    // every document is replaced whole or not at all.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tarnwick::cli
