/*
 * Decrypts packages under standard encryption. It parses the binary EncryptionInfo and rejects
 * forms it does not handle. It derives an AES key from the password through SHA-1 and checks the
 * password against the stored verifier. It then decrypts the package in ECB mode and trims the
 * result to the size stored in front of it. Malformed or unsupported input throws kErrOpenFailed
 * with a prefixed reason. A wrong password throws kErrBadPassword before keyOut is assigned.
 */
#include "word/crypto/StandardEncryption.h"

#include "base/LittleEndian.h"
#include "word/EngineError.h"

namespace tarnwick::word::crypto::detail {

namespace {

// Flag bits at offset 4: the CryptoAPI and AES bits must be set and the external bit clear.
constexpr std::uint32_t kFlagCryptoApi = 0x04;
constexpr std::uint32_t kFlagExternal = 0x10;
constexpr std::uint32_t kFlagAes = 0x20;
// Fixed spin count for this derivation; no spin count is read from the file.
constexpr std::uint32_t kStandardSpinCount = 50'000;

[[noreturn]] void damaged(const std::string& what) {
    throw EngineError(kErrOpenFailed, "The encrypted document is damaged: " + what);
}

[[noreturn]] void unsupported(const std::string& what) {
    throw EngineError(kErrOpenFailed, "The document's encryption is not supported: " + what);
}

}  // namespace

std::string decryptStandard(ByteView info, ByteView encryptedPackage, std::u16string_view password,
                            PasswordKey& keyOut) {
    // Version (4), flags (4), header size (4), header, verifier.
    if (info.size() < 12) damaged("its encryption description is cut short");
    std::uint32_t flags = readLe32(info, 4);
    std::uint32_t headerSize = readLe32(info, 8);
    // info.size() - 12 cannot underflow after the check above. At least 32 header bytes are
    // required, which covers the fields read up to offset 20.
    if (headerSize < 32 || headerSize > info.size() - 12) damaged("its encryption header is cut short");
    ByteView header = info.subspan(12, headerSize);
    ByteView verifier = info.subspan(12 + headerSize);

    std::uint32_t algId = readLe32(header, 8);
    std::uint32_t algIdHash = readLe32(header, 12);
    std::uint32_t keyBits = readLe32(header, 16);
    if ((flags & kFlagExternal) != 0) unsupported("external encryption");
    if ((flags & kFlagAes) == 0 || (flags & kFlagCryptoApi) == 0) unsupported("RC4 encryption");
    // Example: 0x6610 gives 256; an id of 0 counts as 128; any other id gives 0 and is rejected
    // below.
    std::uint32_t algBits = algId == 0x660E   ? 128
                            : algId == 0x660F ? 192
                            : algId == 0x6610 ? 256
                            : algId == 0      ? 128
                                              : 0;
    if (algBits == 0) unsupported("cipher algorithm");
    // A key size of 0 takes the cipher's own size; any other mismatch counts as damage.
    if (keyBits == 0) keyBits = algBits;
    if (keyBits != algBits) damaged("the key size does not match its cipher");
    if (algIdHash != 0 && algIdHash != 0x8004) unsupported("hash algorithm");

    // Salt size, salt, encrypted verifier, verifier hash size, encrypted
    // verifier hash (two AES blocks for SHA-1's 20 bytes).
    if (verifier.size() < 4 + 16 + 16 + 4 + 32) damaged("its password verifier is cut short");
    // Verifier offsets: salt size at 0, salt at 4, encrypted verifier at 20, hash size at 36,
    // encrypted hash at 40, 72 bytes in all.
    if (readLe32(verifier, 0) != 16) damaged("its salt size is invalid");
    ByteView salt = verifier.subspan(4, 16);
    ByteView encVerifier = verifier.subspan(20, 16);
    std::uint32_t verifierHashSize = readLe32(verifier, 36);
    ByteView encVerifierHash = verifier.subspan(40, 32);
    if (verifierHashSize != 20) damaged("its verifier hash size is invalid");

    if (encryptedPackage.size() < 8) damaged("the encrypted package is cut short");
    // The first eight bytes hold the plain size; everything after them is cipher text.
    std::uint64_t size = readLe64(encryptedPackage, 0);
    ByteView cipher = encryptedPackage.subspan(8);
    // size > cipher.size() is tested first so that the rounding cannot overflow. Example: size 100
    // rounds up to 112, so at least 112 cipher bytes are needed.
    if (size > cipher.size() || (size + 15) / 16 * 16 > cipher.size()) damaged("the encrypted package is cut short");

    HashAlgorithm sha1 = hashByOpenSslName("SHA1");
    AgileKeyParams params;
    params.hashName = "SHA1";
    params.hash = sha1;
    params.keyBits = keyBits;
    params.blockSize = 16;
    params.saltSize = 16;
    params.salt.assign(salt.begin(), salt.end());
    // The derivation runs once here and is handed back through keyOut for later saves.
    PasswordKey key = PasswordKey::derive(params, kStandardSpinCount, password);

    Bytes counter;
    appendLe32(counter, 0);
    // SHA-1 of the derived hash with block number 0 gives 20 bytes. These are XORed into the first
    // 20 bytes of two 64-byte buffers, and each buffer is hashed. The two digests together make 40
    // bytes, cut to keyBits / 8: 16 for 128-bit keys, 32 for 256-bit keys.
    SecretBytes hFinal(digest(sha1, {key.derived.view(), counter}));
    SecretBytes inner(Bytes(64, 0x36));
    SecretBytes outer(Bytes(64, 0x5C));
    for (std::size_t i = 0; i < hFinal.size(); ++i) {
        inner.bytes()[i] ^= hFinal.view()[i];
        outer.bytes()[i] ^= hFinal.view()[i];
    }
    SecretBytes x1(digest(sha1, {inner.view()}));
    SecretBytes x2(digest(sha1, {outer.view()}));
    SecretBytes aesKey;
    aesKey.bytes().assign(x1.view().begin(), x1.view().end());
    aesKey.bytes().insert(aesKey.bytes().end(), x2.view().begin(), x2.view().end());
    aesKey.bytes().resize(keyBits / 8);

    Bytes plainVerifier = aesEcb(false, aesKey.view(), encVerifier);
    Bytes plainHash = aesEcb(false, aesKey.view(), encVerifierHash);
    // The stored hash fills two AES blocks; only its first 20 bytes are compared, in constant
    // time.
    plainHash.resize(20);
    if (!constantTimeEquals(digest(sha1, {plainVerifier}), plainHash))
        throw EngineError(kErrBadPassword, "The password is incorrect");

    std::size_t padded = static_cast<std::size_t>((size + 15) / 16 * 16);
    // Decrypts whole blocks, then returns only the first size bytes, dropping the padding.
    Bytes plain = aesEcb(false, aesKey.view(), cipher.subspan(0, padded));
    // Assigned only after the verifier matched.
    keyOut = std::move(key);
    return std::string(asChars(ByteView(plain).subspan(0, static_cast<std::size_t>(size))));
}

}  // namespace tarnwick::word::crypto::detail
