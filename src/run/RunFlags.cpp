#include "run/RunFlags.h"

namespace tarnwick {

std::atomic<bool> gCancelRun{false};

}  // namespace tarnwick
