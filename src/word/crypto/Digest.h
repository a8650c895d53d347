#pragma once
// A digest of whole bytes for the code outside the password protection: the
// run's journal names each document's content by it. Computed here, without
// OpenSSL, so that an ordinary replacing run does not load libcrypto.
#include <string>
#include <string_view>

namespace tarnwick::word::crypto {

// SHA-256 of the bytes (FIPS 180-4), as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

}  // namespace tarnwick::word::crypto
