/*
 * Checks passwords against w:writeProtection reservations. writePasswordMatches reads either the
 * legacy attribute set or the ISO set, maps the numbered or named hash to an OpenSSL digest name,
 * and compares writeProtectionHash's result with the stored value. For the legacy set, the hashed
 * input is not the password itself but the hex of legacyPasswordKey. That key is a 32-bit value
 * built from a fixed table and from a matrix generated at compile time. Anything that cannot be
 * parsed or hashed counts as a mismatch.
 */
#include "word/crypto/WriteProtection.h"

#include <pugixml.hpp>

#include <array>
#include <cstdio>
#include <optional>

#include "word/crypto/AgileEncryption.h"
#include "word/crypto/CryptoPrimitives.h"
#include "word/crypto/OfficeCrypto.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word::crypto {

namespace {

using namespace detail;

// Starting value of the key's high word, indexed by the password length minus one.
constexpr std::uint16_t kInitialCode[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                            0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};

// The encryption matrix is a run of a 16-bit feedback register (polynomial
// 0x1021) starting at the last row; each row takes seven values and skips
// the eighth, which belongs to the unused top bit of a character.
using Matrix = std::array<std::array<std::uint16_t, 7>, 15>;
// v starts at the polynomial and carries over from row to row. Row 14 therefore holds the first
// seven register values and row 0 the last; the static_assert pins both ends.
constexpr Matrix makeEncryptionMatrix() {
    Matrix m{};
    std::uint16_t v = 0x1021;
    for (int row = 14; row >= 0; --row) {
        for (int bit = 0; bit < 8; ++bit) {
            if (bit < 7) m[static_cast<std::size_t>(row)][static_cast<std::size_t>(bit)] = v;
            bool carry = (v & 0x8000) != 0;
            v = static_cast<std::uint16_t>(v << 1);
            if (carry) v ^= 0x1021;
        }
    }
    return m;
}
constexpr Matrix kEncryptionMatrix = makeEncryptionMatrix();
static_assert(kEncryptionMatrix[0][0] == 0xAEFC && kEncryptionMatrix[0][6] == 0x2A09 &&
              kEncryptionMatrix[14][0] == 0x1021 && kEncryptionMatrix[14][6] == 0x48C4);

// Attributes by local name: the prefix of the WordprocessingML namespace is
// "w" in practice but not by rule.
pugi::xml_attribute attributeByLocalName(const pugi::xml_node& node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes())
        if (xml::localName(a.name()) == name) return a;
    return {};
}

// Accepts plain decimal digits only, 1 to 10 of them. Signs, spaces or values above 4294967295
// give nullopt; "4294967296" passes the length test and fails the range test.
std::optional<std::uint32_t> parseCount(std::string_view v) {
    if (v.empty() || v.size() > 10) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(n);
}

// Maps the legacy numeric id to an OpenSSL digest name. Any other id gives nullptr, which the
// caller treats as a mismatch.
const char* hashForSid(std::uint32_t sid) {
    switch (sid) {
        case 2:
            return "MD4";
        case 3:
            return "MD5";
        case 4:
            return "SHA1";
        case 7:
            return "RIPEMD-160";
        case 12:
            return "SHA2-256";
        case 13:
            return "SHA2-384";
        case 14:
            return "SHA2-512";
        default:
            return nullptr;
    }
}

// Exact, case-sensitive match on the ISO algorithmName; an unknown name gives nullptr.
const char* hashForIsoName(std::string_view name) {
    struct Pair {
        const char* iso;
        const char* openssl;
    };
    static constexpr Pair kNames[] = {
        {"SHA-1", "SHA1"}, {"SHA-256", "SHA2-256"}, {"SHA-384", "SHA2-384"},      {"SHA-512", "SHA2-512"},
        {"MD5", "MD5"},    {"MD4", "MD4"},          {"RIPEMD-160", "RIPEMD-160"}, {"WHIRLPOOL", "WHIRLPOOL"}};
    for (const auto& p : kNames)
        if (name == p.iso) return p.openssl;
    return nullptr;
}

}  // namespace

// Uses at most 15 characters, one byte each: the low byte, or the high byte when the low byte is
// zero. The high word XORs matrix rows chosen so that the last character always uses row 14; for 3
// characters the rows are 12, 13 and 14. The low word folds in the bytes from last to first with a
// 15-bit rotate-left. An empty password gives 0.
std::uint32_t legacyPasswordKey(std::u16string_view password) {
    if (password.empty()) return 0;
    std::size_t n = std::min<std::size_t>(password.size(), 15);
    std::array<unsigned char, 15> bytes{};
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char low = static_cast<unsigned char>(password[i] & 0xFF);
        bytes[i] = low != 0 ? low : static_cast<unsigned char>(password[i] >> 8);
    }
    std::uint16_t high = kInitialCode[n - 1];
    for (std::size_t i = 0; i < n; ++i) {
        const auto& row = kEncryptionMatrix[15 - n + i];
        for (std::size_t bit = 0; bit < 7; ++bit)
            if ((bytes[i] >> bit) & 1) high ^= row[bit];
    }
    std::uint16_t low = 0;
    for (std::size_t i = n; i-- > 0;)
        low = static_cast<std::uint16_t>((((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ bytes[i]);
    // One last rotate folds in the length and a fixed constant in place of a byte.
    low = static_cast<std::uint16_t>((((low >> 14) & 1) | ((low << 1) & 0x7FFF)) ^ n ^ 0xCE4B);
    return (static_cast<std::uint32_t>(high) << 16) | low;
}

std::string writeProtectionHash(std::u16string_view password, bool legacy, const char* hashName, std::string_view salt,
                                std::uint32_t spinCount) {
    HashAlgorithm hash = hashByOpenSslName(hashName);
    // An unknown digest name gives an empty string, which writePasswordMatches treats as a
    // mismatch.
    if (!hash) return {};
    SecretBytes input;
    if (legacy) {
        // The key's bytes, low byte first, as upper-case hex in UTF-16LE.
        std::uint32_t key = legacyPasswordKey(password);
        // Example: key 0x12345678 becomes "78563412". Four two-digit bytes fill exactly 8
        // characters plus the terminator.
        char hex[9];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", key & 0xFF, (key >> 8) & 0xFF, (key >> 16) & 0xFF,
                      (key >> 24) & 0xFF);
        std::u16string wide(hex, hex + 8);
        input = utf16le(wide);
    } else {
        input = utf16le(password);
    }
    return base64Encode(iteratedHash(hash, asBytes(salt), input.view(), spinCount, false));
}

bool writePasswordMatches(const pugi::xml_node& writeProtection, std::u16string_view password) {
    // Word reads the legacy attributes when both families are present.
    pugi::xml_attribute legacyHash = attributeByLocalName(writeProtection, "hash");
    pugi::xml_attribute isoHash = attributeByLocalName(writeProtection, "hashValue");
    bool legacy = static_cast<bool>(legacyHash);
    // Neither family has a hash, so nothing is reserved.
    if (!legacy && !isoHash) return true;

    const char* hashName = nullptr;
    std::optional<std::uint32_t> spinCount;
    std::optional<Bytes> salt;
    std::optional<Bytes> expected;
    if (legacy) {
        pugi::xml_attribute sid = attributeByLocalName(writeProtection, "cryptAlgorithmSid");
        // A missing cryptAlgorithmSid defaults to 4, giving SHA1; an unparsable one leaves
        // hashName null.
        std::optional<std::uint32_t> sidValue = sid ? parseCount(sid.value()) : std::optional<std::uint32_t>(4);
        hashName = sidValue ? hashForSid(*sidValue) : nullptr;
        pugi::xml_attribute spin = attributeByLocalName(writeProtection, "cryptSpinCount");
        // A missing spin count means zero iterations; one that is present but invalid leaves
        // spinCount empty.
        spinCount = spin ? parseCount(spin.value()) : std::optional<std::uint32_t>(0);
        salt = base64Decode(attributeByLocalName(writeProtection, "salt").value());
        expected = base64Decode(legacyHash.value());
    } else {
        hashName = hashForIsoName(attributeByLocalName(writeProtection, "algorithmName").value());
        pugi::xml_attribute spin = attributeByLocalName(writeProtection, "spinCount");
        spinCount = spin ? parseCount(spin.value()) : std::optional<std::uint32_t>(0);
        salt = base64Decode(attributeByLocalName(writeProtection, "saltValue").value());
        expected = base64Decode(isoHash.value());
    }
    // A hash that cannot be checked keeps the reservation: the document
    // opens read-only rather than writable by mistake.
    if (hashName == nullptr || !spinCount || *spinCount > kMaxSpinCount || !salt || !expected) return false;
    // The recomputed Base64 is decoded back to bytes, so both sides are compared as raw digests in
    // constant time.
    std::string computed = writeProtectionHash(password, legacy, hashName, asChars(*salt), *spinCount);
    if (computed.empty()) return false;
    auto computedBytes = base64Decode(computed);
    return computedBytes && constantTimeEquals(*computedBytes, *expected);
}

}  // namespace tarnwick::word::crypto
