#include "run/Shard.h"

#include "run/NativePath.h"

namespace tarnwick {

uint64_t stableHash(std::string_view bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

namespace {

// FNV-1a leaves its low bits poorly mixed for names that differ only in a
// digit or two, and a remainder by a small N looks at little else; the
// 64-bit finaliser of MurmurHash3 spreads every input bit over all of them.
uint64_t spread(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

}  // namespace

// A hash of the path rather than its position in the sorted selection: a
// document keeps its slice when others are added or removed between the
// machines' walks, so no document is taken twice or missed because the
// machines listed the folder at slightly different times.
bool Shard::takes(std::u16string_view path, std::u16string_view root) const {
    if (count <= 1) return true;
    std::u16string_view key = path;
    if (!root.empty() && key.starts_with(root)) {
        key.remove_prefix(root.size());
        while (key.starts_with(u'/')) key.remove_prefix(1);
    }
    return spread(stableHash(textToNativeBytes(key))) % count == number - 1;
}

}  // namespace tarnwick
