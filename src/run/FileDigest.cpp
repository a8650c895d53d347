/*
 * Hashes bytes with SHA-256 through the crypto primitives and spells the digest in lower-case hex.
 */
#include "run/FileDigest.h"

#include "word/EngineError.h"
#include "word/crypto/CryptoPrimitives.h"

namespace tarnwick {

std::string sha256Hex(std::string_view bytes) {
    namespace c = word::crypto::detail;
    // Looked up once per process; a failed lookup stays failed, so every call then throws.
    static const c::HashAlgorithm sha256 = c::hashByOpenSslName("SHA2-256");
    if (!sha256) throw word::EngineError(word::kErrGeneric, "SHA-256 is not available");
    const c::Bytes d = c::digest(sha256, {c::asBytes(bytes)});
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(d.size() * 2);
    for (unsigned char b : d) {
        // High nibble first, so a byte 0xa5 gives "a5".
        hex += kHex[b >> 4];
        hex += kHex[b & 15];
    }
    return hex;
}

}  // namespace tarnwick
