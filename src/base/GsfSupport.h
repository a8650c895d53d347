#pragma once
#include "base/GsfLibrary.h"

namespace tarnwick {

// Loads libgsf on first use (base/GsfLibrary.h) and registers its object
// types once per process. GObject registers a type on its first use, and two
// threads doing that at once corrupt the type registry (parallel runs open
// encrypted documents and workbooks on several threads), so every user of
// libgsf calls this first; it is cheap after the first call. It also sends
// the warnings of libgsf and GObject to the error log instead of standard
// error. nullptr when the library cannot be loaded: gsfLibrary().error says
// why, and the operation that needed it fails with that message.
const GsfFunctions* ensureGsfReady();

}  // namespace tarnwick
