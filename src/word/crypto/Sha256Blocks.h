#pragma once
// The block function of SHA-256 (FIPS 180-4): the portable one, and one on
// the processor's SHA extensions where it has them. Every document a preview
// lists, and every document a journal keeps, is hashed whole, so the hash is
// a visible part of those runs; the extensions make it several times cheaper.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwick::word::crypto::detail {

using Sha256State = std::array<uint32_t, 8>;
// Feeds `blocks` 64-byte blocks from data into the state.
using Sha256Blocks = void (*)(Sha256State& state, const unsigned char* data, size_t blocks);

void sha256BlocksPortable(Sha256State& state, const unsigned char* data, size_t blocks);
// The one on the SHA extensions; nullptr when this processor lacks them.
Sha256Blocks sha256BlocksAccelerated();

}  // namespace tarnwick::word::crypto::detail
