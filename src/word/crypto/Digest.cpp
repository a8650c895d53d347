/*
 * Computes SHA-256 as hexadecimal by padding the input itself and handing whole 64-byte blocks to
 * a block function: either the processor-accelerated one, when it is available, or the portable
 * one. The same padding path serves both, so each block function can be checked against the other.
 */
#include "word/crypto/Digest.h"

#include <cstdint>
#include <cstring>

namespace tarnwick::word::crypto {

std::string detail::sha256Hex(std::string_view bytes, Sha256Blocks blocks) {
    Sha256State h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t whole = bytes.size() / 64;
    if (whole > 0) blocks(h, data, whole);
    // The last bytes, a 1 bit, zeros, and the length in bits.
    unsigned char tail[128] = {};
    const size_t rest = bytes.size() - whole * 64;
    if (rest) std::memcpy(tail, data + whole * 64, rest);
    tail[rest] = 0x80;
    // The padding needs 9 bytes after the data. Up to 55 bytes left fit in one block; 56 to 63
    // spill into a second block, so 60 left over give a 128-byte tail.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bits = uint64_t(bytes.size()) * 8;
    // The bit length goes big-endian into the tail's last 8 bytes.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    blocks(h, tail, tailSize / 64);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(64);
    for (uint32_t word : h)
        for (int shift = 28; shift >= 0; shift -= 4) hex += kDigits[(word >> shift) & 15];
    return hex;
}

std::string sha256Hex(std::string_view bytes) {
    const detail::Sha256Blocks fast = detail::sha256BlocksAccelerated();
    // A null accelerated function means no SHA extensions, so the portable one is used.
    return detail::sha256Hex(bytes, fast ? fast : &detail::sha256BlocksPortable);
}

}  // namespace tarnwick::word::crypto
