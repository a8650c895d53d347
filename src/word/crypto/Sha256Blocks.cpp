/*
 * Runs SHA-256 block compression in two ways behind one function-pointer type.
 * sha256BlocksPortable calls compress once per 64-byte block. sha256BlocksAccelerated returns the
 * SHA-extension version only on x86 builds whose processor reports SHA, SSSE3 and SSE4.1; that
 * check runs once per process, and otherwise it returns nullptr. Both versions use the same state
 * layout, eight words in A..H order. Neither pads nor finishes a message, so callers pass whole
 * blocks only.
 */
#include "word/crypto/Sha256Blocks.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Defined only on x86 builds; on any other build sha256BlocksAccelerated returns nullptr.
#define TARNWICK_SHA_EXTENSIONS 1
#endif

namespace tarnwick::word::crypto::detail {
namespace {

// Aligned to 16 bytes because the extension loop reads four constants at a time with an aligned
// load.
alignas(16) constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1..31, since at 0 the left shift by 32 is undefined. The calls in this file use 2 to
// 25.
constexpr uint32_t rotr(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Message words are read big-endian: bytes 01 02 03 04 give 0x01020304. The schedule extends 16
// words to 64, then 64 rounds update eight working values; here k is the eighth of them, not a
// round constant. Adding them back into h chains one block to the next.
void compress(Sha256State& h, const unsigned char* block) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
        const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += k;
}

#ifdef TARNWICK_SHA_EXTENSIONS

// The extensions keep the state as ABEF and CDGH; each instruction does two
// rounds, each group below four, and the schedule is made four words at a time.
__attribute__((target("sha,sse4.1,ssse3"))) void blocksWithExtensions(Sha256State& state, const unsigned char* data,
                                                                      size_t blocks) {
    // Reverses the bytes in each 32-bit lane, turning big-endian message words into native order
    // as compress does.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);     // CDAB
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);  // EFGH
    // The alignr and the blend below take halves of CDAB and EFGH so that one register holds A, B,
    // E, F and the other C, D, G, H.
    __m128i abef = _mm_alignr_epi8(t, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, t, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        // Saved so the values can be added back after the block's 64 rounds, as compress does with
        // h.
        const __m128i abefBefore = abef, cdghBefore = cdgh;
        __m128i w[4];
        for (int i = 0; i < 4; ++i)
            w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
#pragma GCC unroll 16
        // Groups 0 to 3 use the loaded words. From group 4 on, each slot is overwritten with the
        // next four schedule words, so w works as a ring of four.
        for (int g = 0; g < 16; ++g) {
            if (g >= 4) {
                // W[4g..4g+3] from the four groups before it (w[g & 3] still holds group g - 4).
                const __m128i sum = _mm_add_epi32(_mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]),
                                                  _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
                w[g & 3] = _mm_sha256msg2_epu32(sum, w[(g + 3) & 3]);
            }
            const __m128i wk =
                _mm_add_epi32(w[g & 3], _mm_load_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            // Each rounds instruction uses only the low two words of wk, and shuffle 0x0E moves
            // the upper two down for the next two rounds. The two calls swap the roles of abef and
            // cdgh.
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    // Reverses the opening reordering, so the state leaves in the same A..H word order that
    // compress uses.
    t = _mm_shuffle_epi32(abef, 0x1B);                                                        // FEBA
    cdgh = _mm_shuffle_epi32(cdgh, 0xB1);                                                     // DCHG
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(t, cdgh, 0xF0));  // DCBA
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(cdgh, t, 8));     // HGFE
}

bool hasShaExtensions() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Leaf 1 reports SSSE3 and SSE4.1 in ECX, and leaf 7 subleaf 0 reports SHA in EBX. If either
    // query fails, the result is no extensions.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool ssse3 = (c & bit_SSSE3) != 0, sse41 = (c & bit_SSE4_1) != 0;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return ssse3 && sse41 && (b & bit_SHA) != 0;
}

#endif

}  // namespace

void sha256BlocksPortable(Sha256State& state, const unsigned char* data, size_t blocks) {
    for (; blocks > 0; --blocks, data += 64) compress(state, data);
}

Sha256Blocks sha256BlocksAccelerated() {
#ifdef TARNWICK_SHA_EXTENSIONS
    // A function-local static is initialized once, so the processor check runs a single time even
    // with concurrent first callers.
    static const Sha256Blocks chosen = hasShaExtensions() ? &blocksWithExtensions : nullptr;
    return chosen;
#else
    return nullptr;
#endif
}

}  // namespace tarnwick::word::crypto::detail
