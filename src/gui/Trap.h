#pragma once
// Window handlers trap their own failures: one error-log line under the
// handler's name and its window, and the window stays usable.
//
//   trap("cmdAdd_Click", "frmMain", [&](RoutineLog& log) { log.step(10); ... });
#include <exception>
#include <string>

#include "base/ErrorLog.h"

namespace tarnwick::gui {

template <class F>
bool trap(const char* routine, const char* window, F&& body) {
    RoutineLog log(routine, Origin::Form, window);
    try {
        body(log);
        return true;
    } catch (const std::exception& e) {
        log.fail(e);
    } catch (...) {
        log.fail(5, "Unknown failure");
    }
    return false;
}

}  // namespace tarnwick::gui
