#pragma once
// How a process that runs documents asks the allocator to behave.

namespace tarnwick {

// Keeps memory freed after one document for the next, instead of handing it
// back to the system. Call once, before any thread starts.
void keepFreedMemoryForReuse();

}  // namespace tarnwick
