#include "word/crypto/Digest.h"

#include "word/EngineError.h"
#include "word/crypto/CryptoPrimitives.h"

namespace tarnwick::word::crypto {

std::string sha256Hex(std::string_view bytes) {
    static const detail::HashAlgorithm sha256 = detail::hashByOpenSslName("SHA2-256");
    if (!sha256) throw EngineError(kErrGeneric, "SHA-256 is not available from OpenSSL");
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : detail::digest(sha256, {detail::asBytes(bytes)})) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    return hex;
}

}  // namespace tarnwick::word::crypto
