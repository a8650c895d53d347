#pragma once
// Standard encryption (EncryptionInfo versions 2.2, 3.2 and 4.2): a binary
// header, the SHA-1 key derivation and AES in ECB mode over the package.
#include <string>
#include <string_view>

#include "word/crypto/AgileEncryption.h"
#include "word/crypto/CryptoPrimitives.h"

namespace tarnwick::word::crypto::detail {

// Decrypts a standard-encrypted package. keyOut receives the password's
// derivation expressed as an agile key encryptor (SHA-1, the document's salt
// and spin count): both schemes iterate the same hash, so the document can be
// written again with agile encryption without a second derivation. Throws
// kErrBadPassword on a wrong password, kErrOpenFailed when damaged or not
// supported.
std::string decryptStandard(ByteView encryptionInfo, ByteView encryptedPackage, std::u16string_view password,
                            PasswordKey& keyOut);

}  // namespace tarnwick::word::crypto::detail
