#pragma once
// The write reservation's password hash (w:writeProtection, and the same
// attribute family on w:documentProtection). writePasswordMatches in
// OfficeCrypto.h is the entry point; these are its pieces.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::word::crypto {

// Word's legacy 32-bit password key: the high word from the initial-code
// and encryption-matrix tables, the low word the 16-bit XOR verifier.
std::uint32_t legacyPasswordKey(std::u16string_view password);

// The base64 hash Word stores for a password. legacy: the key derivation
// above first (cryptAlgorithmSid family), else the password itself (ISO
// algorithmName family). hashName as OpenSSL names digests ("SHA2-512").
// Empty when the digest is not available.
std::string writeProtectionHash(std::u16string_view password, bool legacy, const char* hashName, std::string_view salt,
                                std::uint32_t spinCount);

}  // namespace tarnwick::word::crypto
