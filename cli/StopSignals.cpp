#include "StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace tarnwick::cli {
namespace {

// Counted with an atomic: the two signals may arrive on two threads at once.
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");
std::atomic<int> gStopSignals{0};
volatile std::sig_atomic_t gStopRequested = 0;

constexpr char kStopping[] = "tarnwick-cli: stopping after the documents in hand; stop again to end at once\n";

extern "C" void onStopSignal(int signal) {
    // Ending at once is safe too: every document is replaced whole or not at all.
    if (gStopSignals.fetch_add(1) > 0) ::_exit(128 + signal);
    gStopRequested = 1;
    // Nothing a handler could do about a standard error that cannot be written.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kStopping, sizeof kStopping - 1);
}

}  // namespace

const volatile std::sig_atomic_t& stopRequested() {
    return gStopRequested;
}

void installStopSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Restarted: a read of a document interrupted by the first signal must
    // go on, not fail the document in hand.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace tarnwick::cli
