#include "run/RunFlags.h"

namespace tarnwick {

thread_local bool gSearchOnly = false;
std::atomic<bool> gCancelRun{false};
thread_local bool gFileFailed = false;
thread_local bool gNoFiles = false;

}  // namespace tarnwick
