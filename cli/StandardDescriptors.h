#pragma once
// The process's standard descriptors, made safe before anything is opened.
namespace tarnwick::cli {

// Occupies each of descriptors 0, 1 and 2 that the caller left closed with
// /dev/null opened for reading. Otherwise the first file the run opens (a
// document's temporary copy, say) would take that number, and the report or
// a message would be written into it. Read-only, so that writes to a closed
// standard output still fail and are reported as failed.
void reserveStandardDescriptors();

}  // namespace tarnwick::cli
