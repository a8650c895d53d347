#pragma once
// The run state a test may leave behind, cleared when the test starts and
// again when it ends: the process's stop request (a test that stops a run
// would otherwise stop the next test's run before it begins).
#include "run/RunFlags.h"

namespace tarnwick::testing {

class RunStateGuard {
public:
    RunStateGuard() { gCancelRun = false; }
    ~RunStateGuard() { gCancelRun = false; }
    RunStateGuard(const RunStateGuard&) = delete;
    RunStateGuard& operator=(const RunStateGuard&) = delete;
};

}  // namespace tarnwick::testing
