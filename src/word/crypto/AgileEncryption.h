#pragma once
// Agile encryption (EncryptionInfo version 4.4): the XML description, the
// password key derivation, the segmented AES-CBC package and its HMAC.
#include <cstdint>
#include <string>
#include <string_view>

#include "word/crypto/CryptoPrimitives.h"

namespace tarnwick::word::crypto::detail {

// Cipher and hash parameters of one side of agile encryption: the key data
// (package cipher) or the password key encryptor. The cipher is always AES-CBC.
struct AgileKeyParams {
    std::string hashName;  // as written in the XML: "SHA1", "SHA512" ...
    HashAlgorithm hash;
    std::uint32_t keyBits = 256;
    std::uint32_t blockSize = 16;
    std::uint32_t saltSize = 16;
    Bytes salt;
};

// AES-256 with SHA-512, what current writers use for new files.
AgileKeyParams defaultAgileParams();

// Office allows at most this many rounds; more is a damaged or hostile file.
constexpr std::uint32_t kMaxSpinCount = 10'000'000;

// The password after its key derivation: the iterated hash from which every
// block key of the key encryptor is made. Deriving is the costly step of
// opening; keeping the result lets the document be encrypted again with the
// same password without deriving it again.
struct PasswordKey {
    AgileKeyParams params;  // the key encryptor's parameters, salt included
    std::uint32_t spinCount = 100'000;
    SecretBytes derived;

    static PasswordKey derive(AgileKeyParams params, std::uint32_t spinCount, std::u16string_view password);
    // K = H(derived || blockKey), fitted to the encryptor's key size.
    SecretBytes blockKey(ByteView blockKeyBytes) const;
};

// Decrypts an agile package. keyOut receives the password's derivation and
// keyDataOut the key data parameters, for encrypting the package again.
// Throws kErrBadPassword on a wrong password, kErrOpenFailed when damaged or
// not supported.
std::string decryptAgile(ByteView encryptionInfo, ByteView encryptedPackage, std::u16string_view password,
                         PasswordKey& keyOut, AgileKeyParams& keyDataOut);

struct AgileStreams {
    std::string encryptionInfo;
    std::string encryptedPackage;
};

// Encrypts a package under a derived password key: fresh key data salt,
// fresh package key, fresh verifier and HMAC key. keyData gives the package
// cipher's parameters (its salt is ignored).
AgileStreams encryptAgile(const PasswordKey& key, const AgileKeyParams& keyData, ByteView package);

}  // namespace tarnwick::word::crypto::detail
