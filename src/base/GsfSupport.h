#pragma once

namespace tarnwick {

// Registers libgsf's object types once per process. GObject registers a type
// on its first use, and two threads doing that at once corrupt the type
// registry (parallel runs open encrypted documents and workbooks on several
// threads), so every user of libgsf calls this first; it is cheap after the
// first call. It also sends the warnings of libgsf and GObject to the error
// log instead of standard error.
void ensureGsfReady();

}  // namespace tarnwick
