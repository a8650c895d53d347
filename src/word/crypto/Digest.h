#pragma once
// A digest of whole bytes for the code outside the password protection: the
// run's journal names each document's content by it. OpenSSL is loaded on the
// first call; where it is missing, the call throws EngineError.
#include <string>
#include <string_view>

namespace tarnwick::word::crypto {

// SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace tarnwick::word::crypto
