#pragma once
// The run flags. A batch run may process several documents at once, each
// worker thread with its own WordConnector, so the flags that describe the
// document in hand are per thread; the stop request is shared by all.
#include <atomic>

namespace tarnwick {

extern thread_local bool gSearchOnly;  // nothing is replaced or saved
extern std::atomic<bool> gCancelRun;   // stop the run after the document in hand
extern thread_local bool gFileFailed;  // the document being reported was not processed
extern thread_local bool gNoFiles;     // the run had nothing to process

}  // namespace tarnwick
