#pragma once
// Password protection of Word documents: encrypted packages (the package
// stored encrypted inside an OLE2 compound file) and write reservations
// (w:writeProtection in the settings part).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace tarnwick::word::crypto {

// True when the bytes start with the OLE2 compound-file signature.
bool isCompoundFile(std::string_view bytes);

// What is needed to write the package encrypted again with the same password
// (the key derivation runs once per document and password).
class EncryptionContext {
public:
    virtual ~EncryptionContext() = default;
    // The zip bytes encrypted again (agile encryption, fresh salts, new HMAC)
    // as the bytes of a complete compound file.
    virtual std::string encrypt(std::string_view packageBytes) const = 0;
};

struct DecryptedPackage {
    std::string packageBytes;  // the plain zip package
    std::unique_ptr<EncryptionContext> context;
};

// Decrypts an encrypted package (agile or standard encryption). Throws
// EngineError(kErrBadPassword, "The password is incorrect") on a wrong or
// missing password, EngineError(kErrOpenFailed, ...) on a damaged container.
DecryptedPackage decryptPackage(std::string_view compoundFileBytes, std::u16string_view password);

// Encrypts a plain package with a password (agile encryption: AES-256,
// SHA-512, fresh salts), for tests and tools. spinCount is the number of
// rounds of the key derivation (Office's own choice by default, at most
// 10 000 000).
std::string encryptPackage(std::string_view packageBytes, std::u16string_view password,
                           std::uint32_t spinCount = 100'000);

// True when password unlocks the write reservation described by the
// w:writeProtection element (legacy key derivation or a SHA family hash with
// salt and spin count). An element without a hash reserves nothing: true.
bool writePasswordMatches(const pugi::xml_node& writeProtection, std::u16string_view password);

}  // namespace tarnwick::word::crypto
