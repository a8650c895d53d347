#pragma once
// One of N disjoint slices of the documents a run selects, so that several
// machines can share one job with no coordination between them: each takes
// the documents whose path falls in its slice and leaves the others alone.
#include <cstdint>
#include <string_view>

namespace tarnwick {

struct Shard {
    uint32_t number = 1;  // K, counted from 1
    uint32_t count = 1;   // N; 1: the whole run

    // root: the scanned folder (empty for a path list). Only the part of the
    // path below it decides, so machines that mount the same share at
    // different places still split it the same way.
    bool takes(std::u16string_view path, std::u16string_view root) const;
};

// FNV-1a (64 bits) of the bytes: fixed by its definition, unlike std::hash,
// which may differ between builds and machines. A slice is decided by this
// hash, finalised, modulo N.
uint64_t stableHash(std::string_view bytes);

}  // namespace tarnwick
