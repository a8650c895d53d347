#include "run/RunMemory.h"

#include <malloc.h>

namespace tarnwick {

// Each document allocates and frees the same few hundred kilobytes (the
// inflated parts, the compressor's state). With glibc's defaults the top of
// the heap is given back after every document and faulted in again, page by
// page, for the next one: about 70 page faults a replaced document, a
// quarter of a replacing run's time. With several workers it costs more, as
// shrinking a heap takes the address-space lock the other workers' page
// faults need. The retained memory is what the largest document needed, so
// a run stays bounded by its largest document.
void keepFreedMemoryForReuse() {
    constexpr int kRetained = 64 << 20;
    // Large buffers come from the heap too, so that they are reused rather
    // than mapped and unmapped for every document.
    constexpr int kMapAbove = 32 << 20;
    mallopt(M_TRIM_THRESHOLD, kRetained);
    mallopt(M_MMAP_THRESHOLD, kMapAbove);
}

}  // namespace tarnwick
