/*
 * Wraps OpenSSL's EVP calls, made through the function table that ssl() returns, into the digest,
 * iterated hash, AES, HMAC, random and base64 helpers used by the password code, and wipes
 * SecretBytes. Every OpenSSL failure becomes an EngineError with kErrGeneric through
 * libraryFailure. Contexts live in unique_ptrs whose deleters call the table's free functions, so
 * they are released even when a call throws. The AES ciphers, the digests and the HMAC algorithm
 * are fetched once and kept for the whole process; no other state lasts between calls.
 */
#include "word/crypto/CryptoPrimitives.h"

#include <openssl/core_names.h>
#include <string.h>

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "word/EngineError.h"
#include "word/crypto/OpenSslLibrary.h"

namespace tarnwick::word::crypto::detail {

namespace {

// The library is loaded on the first call; a missing one fails the document
// that needed it with the package to install.
const OpenSslFunctions& ssl() {
    return openSsl();
}

[[noreturn]] void libraryFailure(const char* what) {
    throw EngineError(kErrGeneric, std::string("The cryptographic library failed (") + what + ")");
}

// These deleters free each context on every path out of a function, including the throw from
// libraryFailure.
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { ssl().EVP_MD_CTX_free(c); }
};
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { ssl().EVP_CIPHER_CTX_free(c); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* c) const { ssl().EVP_MAC_CTX_free(c); }
};

using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Explicitly fetched algorithms avoid OpenSSL's implicit fetch on every
// initialisation, which dominates the cost of the 100 000 short digests of a
// key derivation. Fetched objects live for the whole process.
const EVP_CIPHER* aesCipher(std::size_t keyBytes, bool cbc) {
    static std::once_flag once;
    static EVP_CIPHER* ciphers[2][3] = {};
    // call_once runs all six fetches once, even with concurrent callers; a failed fetch leaves a
    // null, which is reported below only when that cipher is asked for.
    std::call_once(once, [] {
        const char* names[2][3] = {{"AES-128-ECB", "AES-192-ECB", "AES-256-ECB"},
                                   {"AES-128-CBC", "AES-192-CBC", "AES-256-CBC"}};
        for (int m = 0; m < 2; ++m)
            for (int k = 0; k < 3; ++k) ciphers[m][k] = ssl().EVP_CIPHER_fetch(nullptr, names[m][k], nullptr);
    });
    // Maps the key length in bytes to a column: 16 gives 0, 24 gives 1 and 32 gives 2. A 32-byte
    // key in CBC mode, for example, selects ciphers[1][2], which is AES-256-CBC.
    int k = keyBytes == 16 ? 0 : keyBytes == 24 ? 1 : keyBytes == 32 ? 2 : -1;
    if (k < 0) libraryFailure("unsupported AES key size");
    const EVP_CIPHER* c = ciphers[cbc ? 1 : 0][k];
    if (c == nullptr) libraryFailure("AES unavailable");
    return c;
}

Bytes aesRun(const EVP_CIPHER* cipher, bool encrypt, ByteView key, const unsigned char* iv, ByteView data) {
    // Padding is disabled below, so the input must be whole blocks; checking here fails early with
    // a clear message.
    if (data.size() % 16 != 0) libraryFailure("AES input is not a whole number of blocks");
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(ssl().EVP_CIPHER_CTX_new());
    if (!ctx || ssl().EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv, encrypt ? 1 : 0, nullptr) != 1)
        libraryFailure("AES initialisation");
    // With no padding scheme, the output is exactly as long as the input.
    ssl().EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // The extra 16 bytes leave room for anything EVP writes at the end; the buffer is trimmed to
    // what was produced.
    Bytes out(data.size() + 16);
    int produced = 0;
    int tail = 0;
    // EVP takes int lengths; feed large inputs in slices.
    std::size_t done = 0;
    std::size_t written = 0;
    while (done < data.size()) {
        // Slices of 1 << 30 bytes fit in an int, and because 1 << 30 is a multiple of 16, each
        // slice is whole blocks; a 3 GiB input takes three slices.
        std::size_t slice = std::min<std::size_t>(data.size() - done, std::size_t{1} << 30);
        if (ssl().EVP_CipherUpdate(ctx.get(), out.data() + written, &produced, data.data() + done,
                                   static_cast<int>(slice)) != 1)
            libraryFailure("AES");
        done += slice;
        written += static_cast<std::size_t>(produced);
    }
    if (ssl().EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) libraryFailure("AES final block");
    out.resize(written + static_cast<std::size_t>(tail));
    return out;
}

}  // namespace

// The old key bytes are wiped before they are replaced, so the replaced buffer leaves no copy of
// them behind.
SecretBytes& SecretBytes::operator=(const SecretBytes& other) {
    if (this != &other) {
        wipe();
        mBytes = other.mBytes;
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept : mBytes(std::move(other.mBytes)) {
    // Clearing leaves the moved-from object empty, so its destructor has nothing to wipe.
    other.mBytes.clear();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        mBytes = std::move(other.mBytes);
        other.mBytes.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() {
    wipe();
}

void SecretBytes::wipe() {
    // explicit_bzero is not removed by the optimiser, unlike a plain memset on memory about to be
    // freed.
    if (!mBytes.empty()) explicit_bzero(mBytes.data(), mBytes.size());
    mBytes.clear();
}

// Fetches are cached by name under the mutex. A failed fetch is cached as null too, so every later
// call with that name returns an empty HashAlgorithm with size 0 and does not fetch again.
HashAlgorithm hashByOpenSslName(const char* name) {
    // Never destroyed: the fetched digests are used until the process ends,
    // also from static destructors of other code.
    static std::mutex mutex;
    static auto* fetched = new std::unordered_map<std::string, EVP_MD*>();
    std::lock_guard lock(mutex);
    auto it = fetched->find(name);
    if (it == fetched->end()) it = fetched->emplace(name, ssl().EVP_MD_fetch(nullptr, name, nullptr)).first;
    HashAlgorithm h;
    h.md = it->second;
    if (h.md != nullptr) h.size = static_cast<std::size_t>(ssl().EVP_MD_get_size(h.md));
    return h;
}

// The parts are hashed in order, as one concatenation: {a, b} gives H(a || b).
Bytes digest(const HashAlgorithm& hash, std::initializer_list<ByteView> parts) {
    MdCtx ctx(ssl().EVP_MD_CTX_new());
    if (!ctx || ssl().EVP_DigestInit_ex2(ctx.get(), hash.md, nullptr) != 1) libraryFailure("digest initialisation");
    for (ByteView p : parts)
        if (ssl().EVP_DigestUpdate(ctx.get(), p.data(), p.size()) != 1) libraryFailure("digest");
    Bytes out(hash.size);
    unsigned int len = 0;
    if (ssl().EVP_DigestFinal_ex(ctx.get(), out.data(), &len) != 1) libraryFailure("digest final");
    out.resize(len);
    return out;
}

Bytes iteratedHash(const HashAlgorithm& hash, ByteView salt, ByteView data, std::uint32_t spinCount,
                   bool iteratorFirst) {
    const OpenSslFunctions& f = ssl();
    MdCtx ctx(f.EVP_MD_CTX_new());
    if (!ctx) libraryFailure("digest context");
    const std::size_t n = hash.size;
    // One buffer holds the iterator and the previous hash side by side, so
    // each round is a single update.
    Bytes buffer(n + 4);
    // With iteratorFirst, the buffer is the 4-byte counter followed by the hash; otherwise it is
    // the hash followed by the counter. With SHA-512 (n = 64), the buffer is 68 bytes. Each round
    // writes its digest over h in place, so the next round hashes it together with the new
    // counter.
    unsigned char* h = buffer.data() + (iteratorFirst ? 4 : 0);
    unsigned char* counter = buffer.data() + (iteratorFirst ? 0 : n);
    unsigned int len = 0;
    if (f.EVP_DigestInit_ex2(ctx.get(), hash.md, nullptr) != 1 ||
        f.EVP_DigestUpdate(ctx.get(), salt.data(), salt.size()) != 1 ||
        f.EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 || f.EVP_DigestFinal_ex(ctx.get(), h, &len) != 1)
        libraryFailure("digest");
    for (std::uint32_t i = 0; i < spinCount; ++i) {
        // The counter is little-endian: i = 0x01020304 is stored as 04 03 02 01.
        counter[0] = static_cast<unsigned char>(i);
        counter[1] = static_cast<unsigned char>(i >> 8);
        counter[2] = static_cast<unsigned char>(i >> 16);
        counter[3] = static_cast<unsigned char>(i >> 24);
        if (f.EVP_DigestInit_ex2(ctx.get(), hash.md, nullptr) != 1 ||
            f.EVP_DigestUpdate(ctx.get(), buffer.data(), buffer.size()) != 1 ||
            f.EVP_DigestFinal_ex(ctx.get(), h, &len) != 1)
            libraryFailure("digest");
    }
    // Only the hash part is returned; the buffer still holds intermediate key material, so it is
    // wiped.
    Bytes out(h, h + n);
    explicit_bzero(buffer.data(), buffer.size());
    return out;
}

Bytes aesCbc(bool encrypt, ByteView key, ByteView iv, ByteView data) {
    if (iv.size() != 16) libraryFailure("AES initialisation vector size");
    return aesRun(aesCipher(key.size(), true), encrypt, key, iv.data(), data);
}

Bytes aesEcb(bool encrypt, ByteView key, ByteView data) {
    // ECB mode takes no initialisation vector, so a null one is passed.
    return aesRun(aesCipher(key.size(), false), encrypt, key, nullptr, data);
}

Bytes hmac(const HashAlgorithm& hash, ByteView key, ByteView data) {
    // The HMAC algorithm is fetched once; if that fetch fails, every later call throws.
    static EVP_MAC* mac = ssl().EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (mac == nullptr) libraryFailure("HMAC unavailable");
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(ssl().EVP_MAC_CTX_new(mac));
    // The digest's name is taken from the HashAlgorithm so that HMAC uses the same hash. It is
    // copied into a string because the parameter needs a mutable char pointer.
    std::string mdName = ssl().EVP_MD_get0_name(hash.md);
    OSSL_PARAM params[] = {ssl().OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, mdName.data(), 0),
                           ssl().OSSL_PARAM_construct_end()};
    if (!ctx || ssl().EVP_MAC_init(ctx.get(), key.data(), key.size(), params) != 1)
        libraryFailure("HMAC initialisation");
    if (ssl().EVP_MAC_update(ctx.get(), data.data(), data.size()) != 1) libraryFailure("HMAC");
    // The MAC size is asked for only after init, once the digest has been set.
    Bytes out(ssl().EVP_MAC_CTX_get_mac_size(ctx.get()));
    std::size_t len = 0;
    if (ssl().EVP_MAC_final(ctx.get(), out.data(), &len, out.size()) != 1) libraryFailure("HMAC final");
    out.resize(len);
    return out;
}

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    // A count of 0 returns an empty result without calling RAND_bytes.
    if (count > 0 && ssl().RAND_bytes(out.data(), static_cast<int>(count)) != 1) libraryFailure("random bytes");
    return out;
}

std::optional<Bytes> base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean.push_back(c);
    }
    // Once blanks are removed, valid base64 comes in whole 4-character groups.
    if (clean.size() % 4 != 0) return std::nullopt;
    if (clean.empty()) return Bytes{};
    Bytes out(clean.size() / 4 * 3);
    int len = ssl().EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()),
                                    static_cast<int>(clean.size()));
    if (len < 0) return std::nullopt;
    // EVP_DecodeBlock counts the bytes the '=' padding stands for.
    std::size_t pad = 0;
    // For example, "QQ==" decodes to 3 bytes by EVP_DecodeBlock's count; the two '=' make pad 2,
    // leaving 1 byte.
    if (clean.back() == '=') ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<std::size_t>(len) - pad);
    return out;
}

std::string base64Encode(ByteView bytes) {
    // EVP_EncodeBlock writes 4 characters for each started 3 bytes, plus a terminating NUL, hence
    // the +1. For 4 bytes, the buffer holds 9 characters and len is 8.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int len = ssl().EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                    static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(len));
    return out;
}

SecretBytes utf16le(std::u16string_view text) {
    Bytes out;
    out.reserve(text.size() * 2);
    for (char16_t c : text) {
        // Low byte first: 'A' (0x0041) becomes 41 00.
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
    return SecretBytes(std::move(out));
}

// A 20-byte hash fitted to 32 keeps its 20 bytes and adds 12 fill bytes; a 64-byte hash fitted to
// 32 keeps its first 32 bytes.
Bytes fitToSize(ByteView bytes, std::size_t size, unsigned char fill) {
    Bytes out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
    out.resize(size, fill);
    return out;
}

bool constantTimeEquals(ByteView a, ByteView b) {
    // Differing lengths return false at once; among equal lengths, CRYPTO_memcmp compares every
    // byte.
    return a.size() == b.size() && ssl().CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace tarnwick::word::crypto::detail
