#pragma once
// The stop request of the process's run: the window's Stop button and the
// command line's interrupt set it, the walk and the workers of the run read
// it between documents. Everything else a run reads travels with it (its
// settings, the connector, the report).
#include <atomic>

namespace tarnwick {

extern std::atomic<bool> gCancelRun;  // stop the run after the document in hand

}  // namespace tarnwick
