/*
 * Reads and writes password-protected packages made of two streams: an XML description of key
 * parameters with an 8-byte header, and an encrypted package stream. decryptAgile parses the XML
 * and derives a key from the password with PasswordKey::derive. It checks the password against an
 * encrypted verifier, unwraps the package's secret key, checks an HMAC over the stream when one is
 * present, and decrypts the stream in 4096-byte segments. encryptAgile reverses this with a fresh
 * random salt, secret key and HMAC key, but reuses an already derived PasswordKey. The PasswordKey
 * and key-data parameters that decryptAgile hands out are the types encryptAgile takes.
 */
#include "word/crypto/AgileEncryption.h"

#include <pugixml.hpp>

#include <cstring>
#include <optional>

#include "base/LittleEndian.h"
#include "word/EngineError.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word::crypto::detail {

namespace {

// Package bytes are encrypted in independent segments of this size, each with its own IV built
// from its index. Because 4096 is a multiple of 16, segment n starts at byte n*4096 in both the
// plain and the cipher bytes.
constexpr std::size_t kSegmentSize = 4096;

// Fixed inputs mixed into a hash to give each wrapped value its own key or IV. Encryption and
// decryption must pair the same constant with the same value.
constexpr unsigned char kVerifierInputBlock[] = {0xFE, 0xA7, 0xD2, 0x76, 0x3B, 0x4B, 0x9E, 0x79};
constexpr unsigned char kVerifierHashBlock[] = {0xD7, 0xAA, 0x0F, 0x6D, 0x30, 0x61, 0x34, 0x4E};
constexpr unsigned char kKeyValueBlock[] = {0x14, 0x6E, 0x0B, 0xE7, 0xAB, 0xAC, 0xD0, 0xD6};
constexpr unsigned char kHmacKeyBlock[] = {0x5F, 0xB2, 0xAD, 0x01, 0x0C, 0xB9, 0xE1, 0xF6};
constexpr unsigned char kHmacValueBlock[] = {0xA0, 0x67, 0x7F, 0x02, 0xB2, 0x2C, 0x84, 0x33};

// Only key encryptors with this exact uri are used when reading; the same string is written as the
// encryptor uri.
constexpr const char* kPasswordEncryptorUri = "http://schemas.microsoft.com/office/2006/keyEncryptor/password";

// Both helpers throw with kErrOpenFailed and differ only in the message; being noreturn lets
// callers use them as one-line guards.
[[noreturn]] void damaged(const std::string& what) {
    throw EngineError(kErrOpenFailed, "The encrypted document is damaged: " + what);
}

[[noreturn]] void unsupported(const std::string& what) {
    throw EngineError(kErrOpenFailed, "The document's encryption is not supported: " + what);
}

// The hash names of the XML and how OpenSSL calls them.
const char* openSslHashName(std::string_view agileName) {
    struct Pair {
        const char* agile;
        const char* openssl;
    };
    static constexpr Pair kNames[] = {
        {"SHA1", "SHA1"}, {"SHA256", "SHA2-256"}, {"SHA384", "SHA2-384"},       {"SHA512", "SHA2-512"},
        {"MD5", "MD5"},   {"MD4", "MD4"},         {"RIPEMD-160", "RIPEMD-160"}, {"WHIRLPOOL", "WHIRLPOOL"}};
    for (const auto& p : kNames)
        if (agileName == p.agile) return p.openssl;
    // Matching is exact and case-sensitive, so "sha1" gets nullptr and is reported as unsupported.
    return nullptr;
}

// Matches on the local name, so prefixed elements such as p:encryptedKey are found. A null node is
// returned when nothing matches.
pugi::xml_node childByLocalName(const pugi::xml_node& parent, std::string_view name) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && xml::localName(c.name()) == name) return c;
    return {};
}

// Accepts only plain decimal digits, so signs, spaces and empty values give nullopt. At most 10
// digits cannot overflow the 64-bit sum (max 9999999999), and the final check turns "4294967296"
// into nullopt.
std::optional<std::uint32_t> numberAttribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    std::string_view v = a.value();
    if (v.empty() || v.size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// A missing attribute or bad base64 throws as damage, so the caller always gets decoded bytes or
// an exception.
Bytes base64Attribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) damaged(std::string("the attribute ") + name + " is missing");
    auto decoded = base64Decode(a.value());
    if (!decoded) damaged(std::string("the attribute ") + name + " is not base64");
    return std::move(*decoded);
}

// Used for both keyData and encryptedKey. Only AES in CBC mode with 16-byte blocks is accepted.
// hashSize must equal the digest size of the named hash, e.g. SHA512 needs 64. A missing cipher
// attribute reads as empty and is reported as unsupported.
AgileKeyParams readParams(const pugi::xml_node& node) {
    if (std::string_view(node.attribute("cipherAlgorithm").value()) != "AES")
        unsupported(std::string("cipher ") + node.attribute("cipherAlgorithm").value());
    if (std::string_view(node.attribute("cipherChaining").value()) != "ChainingModeCBC")
        unsupported(std::string("chaining ") + node.attribute("cipherChaining").value());
    AgileKeyParams p;
    p.hashName = node.attribute("hashAlgorithm").value();
    const char* name = openSslHashName(p.hashName);
    if (name == nullptr) unsupported("hash algorithm " + p.hashName);
    p.hash = hashByOpenSslName(name);
    if (!p.hash) unsupported("hash algorithm " + p.hashName);
    auto keyBits = numberAttribute(node, "keyBits");
    auto blockSize = numberAttribute(node, "blockSize");
    auto saltSize = numberAttribute(node, "saltSize");
    auto hashSize = numberAttribute(node, "hashSize");
    if (!keyBits || (*keyBits != 128 && *keyBits != 192 && *keyBits != 256)) damaged("the key size is invalid");
    if (!blockSize || *blockSize != 16) damaged("the block size is invalid");
    if (!hashSize || *hashSize != p.hash.size) damaged("the hash size does not match its algorithm");
    p.keyBits = *keyBits;
    p.blockSize = *blockSize;
    p.salt = base64Attribute(node, "saltValue");
    // The decoded salt must be non-empty and its length must equal saltSize, so both attributes
    // have to agree.
    if (p.salt.empty() || !saltSize || *saltSize != p.salt.size()) damaged("the salt is invalid");
    p.saltSize = *saltSize;
    return p;
}

// Values encrypted under a block cipher are padded to whole blocks.
Bytes padToBlock(ByteView bytes, std::size_t blockSize) {
    Bytes out(bytes.begin(), bytes.end());
    // Rounds up with zero bytes: 20 bytes with block 16 become 32, and an empty input stays empty.
    out.resize((bytes.size() + blockSize - 1) / blockSize * blockSize, 0);
    return out;
}

// The ciphertext must be whole 16-byte blocks and at least keep bytes long. After decryption only
// the first keep bytes survive. For example, a 20-byte SHA1 hash stored in 32 bytes loses 12
// padding bytes.
Bytes decryptValue(ByteView key, ByteView iv, const Bytes& encrypted, std::size_t keep, const char* what) {
    if (encrypted.empty() || encrypted.size() % 16 != 0 || encrypted.size() < keep)
        damaged(std::string("the ") + what + " has an invalid size");
    Bytes plain = aesCbc(false, key, iv, encrypted);
    plain.resize(keep);
    return plain;
}

// The IV for values wrapped under the package secret is the hash of the keyData salt followed by
// block, sized to blockSize by fitToSize with 0x36 as the pad byte.
Bytes keyDataIv(const AgileKeyParams& keyData, ByteView block) {
    return fitToSize(digest(keyData.hash, {keyData.salt, block}), keyData.blockSize, 0x36);
}

Bytes segmentIv(const AgileKeyParams& keyData, std::uint32_t segment) {
    // The index goes in as 4 little-endian bytes, so segment 1 hashes 01 00 00 00. Encryption and
    // decryption must number segments the same way.
    unsigned char index[4] = {static_cast<unsigned char>(segment), static_cast<unsigned char>(segment >> 8),
                              static_cast<unsigned char>(segment >> 16), static_cast<unsigned char>(segment >> 24)};
    return keyDataIv(keyData, index);
}

// Writes the attributes with a leading space for both XML elements. saltSize comes from the actual
// salt length, so it always matches saltValue as readParams requires.
void appendXmlParams(std::string& xml, const AgileKeyParams& p) {
    xml += " saltSize=\"" + std::to_string(p.salt.size()) + "\" blockSize=\"" + std::to_string(p.blockSize) +
           "\" keyBits=\"" + std::to_string(p.keyBits) + "\" hashSize=\"" + std::to_string(p.hash.size) +
           "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"" + p.hashName +
           "\" saltValue=\"" + base64Encode(p.salt) + "\"";
}

}  // namespace

// SHA-512 with 256-bit AES and a 16-byte salt size. The salt itself is left empty; encryptAgile
// draws the keyData salt from saltSize.
AgileKeyParams defaultAgileParams() {
    AgileKeyParams p;
    p.hashName = "SHA512";
    p.hash = hashByOpenSslName("SHA2-512");
    p.keyBits = 256;
    p.blockSize = 16;
    p.saltSize = 16;
    return p;
}

// The password is hashed as UTF-16LE together with the salt, iterated spinCount times. Params and
// spinCount are kept so that encryptAgile can write them back and reuse the result without
// rehashing.
PasswordKey PasswordKey::derive(AgileKeyParams params, std::uint32_t spinCount, std::u16string_view password) {
    PasswordKey key;
    SecretBytes pw = utf16le(password);
    key.derived = SecretBytes(iteratedHash(params.hash, params.salt, pw.view(), spinCount, true));
    key.params = std::move(params);
    key.spinCount = spinCount;
    return key;
}

// Hashes the derived key followed by the block constant, then sizes the result to keyBits/8. With
// SHA512 and 256 bits, 64 hash bytes become a 32-byte AES key.
SecretBytes PasswordKey::blockKey(ByteView blockKeyBytes) const {
    SecretBytes h(digest(params.hash, {derived.view(), blockKeyBytes}));
    return SecretBytes(fitToSize(h.view(), params.keyBits / 8, 0x36));
}

// The outputs are assigned only after every check and the whole decryption succeed; on any
// exception keyOut and keyDataOut are left unchanged.
std::string decryptAgile(ByteView encryptionInfo, ByteView encryptedPackage, std::u16string_view password,
                         PasswordKey& keyOut, AgileKeyParams& keyDataOut) {
    // Version 4.4 and the reserved value 0x40 precede the XML.
    pugi::xml_document doc;
    ByteView xmlBytes = encryptionInfo.subspan(8);
    if (!doc.load_buffer(xmlBytes.data(), xmlBytes.size(), pugi::parse_default, pugi::encoding_utf8))
        damaged("its encryption description is not well-formed");
    pugi::xml_node encryption = doc.document_element();
    if (xml::localName(encryption.name()) != "encryption") damaged("its encryption description is not recognised");
    pugi::xml_node keyDataNode = childByLocalName(encryption, "keyData");
    if (!keyDataNode) damaged("the key data description is missing");
    AgileKeyParams keyData = readParams(keyDataNode);

    pugi::xml_node encryptedKey;
    // A missing keyEncryptors gives a null node with no children, which falls through to the
    // unsupported error. The first password encryptor that has an encryptedKey wins.
    for (pugi::xml_node enc : childByLocalName(encryption, "keyEncryptors").children()) {
        if (enc.type() != pugi::node_element || xml::localName(enc.name()) != "keyEncryptor") continue;
        if (std::string_view(enc.attribute("uri").value()) != kPasswordEncryptorUri) continue;
        encryptedKey = childByLocalName(enc, "encryptedKey");
        if (encryptedKey) break;
    }
    if (!encryptedKey) unsupported("the document is not encrypted with a password");
    AgileKeyParams passwordParams = readParams(encryptedKey);
    auto spinCount = numberAttribute(encryptedKey, "spinCount");
    // Zero passes this check; kMaxSpinCount caps the cost of key derivation.
    if (!spinCount || *spinCount > kMaxSpinCount) damaged("the spin count is invalid");
    Bytes encVerifierInput = base64Attribute(encryptedKey, "encryptedVerifierHashInput");
    Bytes encVerifierHash = base64Attribute(encryptedKey, "encryptedVerifierHashValue");
    Bytes encKeyValue = base64Attribute(encryptedKey, "encryptedKeyValue");

    if (encryptedPackage.size() < 8) damaged("the encrypted package is cut short");
    // The first 8 bytes hold the plaintext size as little-endian; the cipher segments follow.
    std::uint64_t size = readLe64(encryptedPackage, 0);
    ByteView cipher = encryptedPackage.subspan(8);
    // The last segment is padded to whole blocks; the stream must hold them.
    if (size > cipher.size() || (size + 15) / 16 * 16 > cipher.size()) damaged("the encrypted package is cut short");

    PasswordKey key = PasswordKey::derive(passwordParams, *spinCount, password);
    const PasswordKey& k = key;
    // All three password-wrapped values share this IV from the password salt; only their keys
    // differ, through the block constants.
    Bytes iv = fitToSize(k.params.salt, k.params.blockSize, 0x36);
    Bytes verifierInput =
        decryptValue(k.blockKey(kVerifierInputBlock).view(), iv, encVerifierInput, k.params.salt.size(), "verifier");
    Bytes verifierHash =
        decryptValue(k.blockKey(kVerifierHashBlock).view(), iv, encVerifierHash, k.params.hash.size, "verifier hash");
    // The decrypted random input, hashed, must equal the decrypted hash. A mismatch gets
    // kErrBadPassword rather than a damage error, and the comparison is constant-time.
    if (!constantTimeEquals(digest(k.params.hash, {verifierInput}), verifierHash))
        throw EngineError(kErrBadPassword, "The password is incorrect");
    // The secret's length follows keyData.keyBits, not the password parameters.
    SecretBytes secret(
        decryptValue(k.blockKey(kKeyValueBlock).view(), iv, encKeyValue, keyData.keyBits / 8, "encrypted key"));

    // A stale or altered HMAC means the package bytes were changed after
    // encryption: refuse rather than hand on a corrupted document.
    if (pugi::xml_node integrity = childByLocalName(encryption, "dataIntegrity")) {
        Bytes encHmacKey = base64Attribute(integrity, "encryptedHmacKey");
        Bytes encHmacValue = base64Attribute(integrity, "encryptedHmacValue");
        SecretBytes hmacKey(decryptValue(secret.view(), keyDataIv(keyData, kHmacKeyBlock), encHmacKey,
                                         keyData.hash.size, "integrity key"));
        Bytes expected = decryptValue(secret.view(), keyDataIv(keyData, kHmacValueBlock), encHmacValue,
                                      keyData.hash.size, "integrity value");
        // The HMAC covers the whole package stream including its 8-byte size prefix, as
        // encryptAgile computes it. Without a dataIntegrity element this check is skipped.
        if (!constantTimeEquals(hmac(keyData.hash, hmacKey.view(), encryptedPackage), expected))
            damaged("its integrity check failed");
    }

    std::string plain;
    plain.resize(static_cast<std::size_t>(size));
    std::size_t offset = 0;
    // Each segment is decrypted on its own with its own IV. For size 5000, segment 0 is 4096 bytes
    // and segment 1 reads 912 cipher bytes but copies only 904, dropping the padding.
    for (std::uint32_t segment = 0; offset < plain.size(); ++segment) {
        std::size_t length = std::min(kSegmentSize, plain.size() - offset);
        std::size_t padded = (length + 15) / 16 * 16;
        Bytes part = aesCbc(false, secret.view(), segmentIv(keyData, segment), cipher.subspan(offset, padded));
        std::memcpy(plain.data() + offset, part.data(), length);
        offset += length;
    }
    keyOut = std::move(key);
    keyDataOut = std::move(keyData);
    return plain;
}

AgileStreams encryptAgile(const PasswordKey& key, const AgileKeyParams& keyDataTemplate, ByteView package) {
    AgileKeyParams keyData = keyDataTemplate;
    // The keyData salt and the secret are fresh on every call. The password params, salt and
    // derived key come unchanged from key.
    keyData.salt = randomBytes(keyData.saltSize);
    SecretBytes secret(randomBytes(keyData.keyBits / 8));
    const auto& pp = key.params;
    Bytes iv = fitToSize(pp.salt, pp.blockSize, 0x36);
    // The random verifier input is as long as the password salt, matching the keep length
    // decryptAgile uses.
    Bytes verifierInput = randomBytes(pp.salt.size());
    Bytes encVerifierInput =
        aesCbc(true, key.blockKey(kVerifierInputBlock).view(), iv, padToBlock(verifierInput, pp.blockSize));
    Bytes encVerifierHash = aesCbc(true, key.blockKey(kVerifierHashBlock).view(), iv,
                                   padToBlock(digest(pp.hash, {verifierInput}), pp.blockSize));
    Bytes encKeyValue = aesCbc(true, key.blockKey(kKeyValueBlock).view(), iv, padToBlock(secret.view(), pp.blockSize));

    AgileStreams out;
    std::string& stream = out.encryptedPackage;
    // The stream is the unpadded size as 8 little-endian bytes, followed by each segment padded to
    // whole blocks.
    std::size_t padded = (package.size() + 15) / 16 * 16;
    stream.reserve(8 + padded);
    Bytes prefix;
    appendLe64(prefix, package.size());
    stream.append(asChars(prefix));
    // An empty package produces only the 8-byte prefix.
    for (std::size_t offset = 0, segment = 0; offset < package.size(); offset += kSegmentSize, ++segment) {
        std::size_t length = std::min(kSegmentSize, package.size() - offset);
        Bytes part = aesCbc(true, secret.view(), segmentIv(keyData, static_cast<std::uint32_t>(segment)),
                            padToBlock(package.subspan(offset, length), keyData.blockSize));
        stream.append(asChars(part));
    }

    // The random HMAC key has the hash's size. The HMAC is taken over the finished stream, prefix
    // included, and key and value are wrapped under the secret with keyData-salt IVs, mirroring
    // decryptAgile.
    SecretBytes hmacKey(randomBytes(keyData.hash.size));
    Bytes hmacValue = hmac(keyData.hash, hmacKey.view(), asBytes(stream));
    Bytes encHmacKey =
        aesCbc(true, secret.view(), keyDataIv(keyData, kHmacKeyBlock), padToBlock(hmacKey.view(), keyData.blockSize));
    Bytes encHmacValue =
        aesCbc(true, secret.view(), keyDataIv(keyData, kHmacValueBlock), padToBlock(hmacValue, keyData.blockSize));

    // The XML is built as text. A certificate namespace is declared, but only a password encryptor
    // is written.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
        "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\"><keyData";
    appendXmlParams(xml, keyData);
    xml += "/><dataIntegrity encryptedHmacKey=\"" + base64Encode(encHmacKey) + "\" encryptedHmacValue=\"" +
           base64Encode(encHmacValue) + "\"/><keyEncryptors><keyEncryptor uri=\"" + kPasswordEncryptorUri +
           "\"><p:encryptedKey spinCount=\"" + std::to_string(key.spinCount) + "\"";
    appendXmlParams(xml, pp);
    xml += " encryptedVerifierHashInput=\"" + base64Encode(encVerifierInput) + "\" encryptedVerifierHashValue=\"" +
           base64Encode(encVerifierHash) + "\" encryptedKeyValue=\"" + base64Encode(encKeyValue) +
           "\"/></keyEncryptor></keyEncryptors></encryption>";

    // Two 16-bit 4s and the reserved 0x40 make the 8 bytes that decryptAgile skips before the XML.
    Bytes header;
    appendLe16(header, 4);
    appendLe16(header, 4);
    appendLe32(header, 0x40);
    out.encryptionInfo.assign(asChars(header));
    out.encryptionInfo += xml;
    return out;
}

}  // namespace tarnwick::word::crypto::detail
