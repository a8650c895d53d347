#pragma once
// A digest of whole bytes for the code outside the password protection: a
// preview records each document's by it and the run's journal names each
// document's content by it. Computed here, without OpenSSL, so that an
// ordinary run does not load libcrypto.
#include <string>
#include <string_view>

#include "word/crypto/Sha256Blocks.h"

namespace tarnwick::word::crypto {

// SHA-256 of the bytes (FIPS 180-4), as 64 lower-case hexadecimal digits;
// on the processor's SHA extensions where it has them.
std::string sha256Hex(std::string_view bytes);

namespace detail {
// The same with the block function given (tests check each against the other).
std::string sha256Hex(std::string_view bytes, Sha256Blocks blocks);
}  // namespace detail

}  // namespace tarnwick::word::crypto
