#pragma once
// Thin wrappers over OpenSSL's EVP interface for the password protection code:
// digests, AES without a padding scheme, HMAC, random bytes and base64. No
// cryptography is done here beyond calling OpenSSL; the wrappers only take
// care of contexts, sizes and errors. OpenSSL is loaded on the first call
// (OpenSslLibrary.h); where it is missing, the call throws EngineError.
#include <openssl/types.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::word::crypto::detail {

using Bytes = std::vector<unsigned char>;
using ByteView = std::span<const unsigned char>;

inline ByteView asBytes(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}
inline std::string_view asChars(ByteView b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Key material: wiped when it goes out of scope.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(Bytes bytes) : mBytes(std::move(bytes)) {}
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    ByteView view() const { return mBytes; }
    Bytes& bytes() { return mBytes; }
    std::size_t size() const { return mBytes.size(); }
    void wipe();

private:
    Bytes mBytes;
};

// A digest algorithm fetched once from OpenSSL's providers; null when the
// algorithm is not available.
struct HashAlgorithm {
    const EVP_MD* md = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return md != nullptr; }
};
// Names as OpenSSL spells them ("SHA1", "SHA2-512", "MD5", "RIPEMD160" ...).
HashAlgorithm hashByOpenSslName(const char* name);

Bytes digest(const HashAlgorithm& hash, std::initializer_list<ByteView> parts);

// H0 = H(salt || data); then spinCount times H = H(LE32(i) || H) when
// iteratorFirst, else H = H(H || LE32(i)).
Bytes iteratedHash(const HashAlgorithm& hash, ByteView salt, ByteView data, std::uint32_t spinCount,
                   bool iteratorFirst);

// AES in CBC or ECB mode without a padding scheme: data must be a multiple of
// 16 bytes; key 16, 24 or 32 bytes; iv 16 bytes (CBC).
Bytes aesCbc(bool encrypt, ByteView key, ByteView iv, ByteView data);
Bytes aesEcb(bool encrypt, ByteView key, ByteView data);

Bytes hmac(const HashAlgorithm& hash, ByteView key, ByteView data);

Bytes randomBytes(std::size_t count);

// Standard base64 (blanks and line ends ignored); nullopt when malformed.
std::optional<Bytes> base64Decode(std::string_view text);
std::string base64Encode(ByteView bytes);

// The password as UTF-16LE bytes, as the key derivations hash it.
SecretBytes utf16le(std::u16string_view text);

// Truncated to size, or padded with fill up to size.
Bytes fitToSize(ByteView bytes, std::size_t size, unsigned char fill);

// Equality without an early exit.
bool constantTimeEquals(ByteView a, ByteView b);

}  // namespace tarnwick::word::crypto::detail
