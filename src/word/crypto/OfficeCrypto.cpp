/*
 * Opens and writes password-encrypted Word packages that live inside compound files.
 * decryptPackage reads the container and finds the top-level EncryptionInfo and EncryptedPackage
 * streams. It reads the version at the start of EncryptionInfo to choose agile or standard
 * decryption. It returns the plain package together with an AgileEncryptionContext, which holds
 * the derived key and every other entry of the container. On save, both that context and
 * encryptPackage go through buildContainer: it writes the two encryption streams, a fixed set of
 * data-space entries and any carried-over entries into a new compound file. Container read and
 * write failures become EngineError with open or save codes.
 */
#include "word/crypto/OfficeCrypto.h"

#include <algorithm>
#include <cstring>

#include "base/CompoundFile.h"
#include "base/LittleEndian.h"
#include "word/EngineError.h"
#include "word/crypto/AgileEncryption.h"
#include "word/crypto/CryptoPrimitives.h"
#include "word/crypto/StandardEncryption.h"

namespace tarnwick::word::crypto {

namespace {

using namespace detail;

// isCompoundFile compares the first eight bytes of a file against this.
constexpr unsigned char kCompoundFileSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// Name of the top-level storage that describes the data spaces. The leading control byte is part
// of the name, so entries are matched against this whole string.
const std::string kDataSpaces =
    "\x06"
    "DataSpaces";

// Writes a 32-bit byte count (two bytes per UTF-16 unit), then the units little-endian, then
// zero-pads the whole buffer to a multiple of four. Each buffer here starts empty and every
// earlier field keeps it aligned, so this also aligns the string. Example: 25 units give 4 + 50 =
// 54 bytes, padded to 56.
void putLengthPrefixedUtf16(Bytes& out, std::u16string_view text) {
    appendLe32(out, static_cast<std::uint32_t>(text.size() * 2));
    for (char16_t c : text) appendLe16(out, static_cast<std::uint16_t>(c));
    // Strings of this structure are padded to four bytes.
    while (out.size() % 4 != 0) out.push_back(0);
}

void putVersions(Bytes& out) {
    for (int i = 0; i < 3; ++i) {  // reader, updater, writer: 1.0
        appendLe16(out, 1);
        appendLe16(out, 0);
    }
}

// Copies the bytes into a std::string, the form a CompoundEntry's data takes.
std::string toString(const Bytes& b) {
    return std::string(asChars(b));
}

// The data spaces that say "the package is in EncryptedPackage, transformed
// by the strong encryption transform", as Office writes them for agile
// encryption.
std::vector<CompoundEntry> dataSpacesEntries() {
    Bytes version;
    putLengthPrefixedUtf16(version, u"Microsoft.Container.DataSpaces");
    putVersions(version);

    Bytes entry;
    appendLe32(entry, 1);  // one reference component
    appendLe32(entry, 0);  // ... a stream
    putLengthPrefixedUtf16(entry, u"EncryptedPackage");
    putLengthPrefixedUtf16(entry, u"StrongEncryptionDataSpace");
    Bytes map;
    appendLe32(map, 8);  // header length
    appendLe32(map, 1);  // entries
    // The entry's length field counts its own four bytes. Here the entry is 8 + 36 + 56 = 100
    // bytes (the second name is padded), so 104 is written.
    appendLe32(map, static_cast<std::uint32_t>(entry.size() + 4));
    map.insert(map.end(), entry.begin(), entry.end());

    Bytes dataSpace;
    appendLe32(dataSpace, 8);
    appendLe32(dataSpace, 1);
    putLengthPrefixedUtf16(dataSpace, u"StrongEncryptionTransform");

    Bytes transformId;
    appendLe32(transformId, 1);  // transform type
    putLengthPrefixedUtf16(transformId, u"{FF9A3F03-56EF-4613-BDD5-5A41C1D07246}");
    Bytes primary;
    // Same self-counting length for the transform reference, which comes before the transform's
    // name and versions.
    appendLe32(primary, static_cast<std::uint32_t>(transformId.size() + 4));
    primary.insert(primary.end(), transformId.begin(), transformId.end());
    putLengthPrefixedUtf16(primary, u"Microsoft.Container.EncryptionTransform");
    putVersions(primary);
    appendLe32(primary, 0);  // encryption transform info: no name
    appendLe32(primary, 0);  // block size
    appendLe32(primary, 0);  // cipher mode
    appendLe32(primary, 4);  // reserved

    // Each storage entry (second field true, empty data) is listed before the entries beneath it.
    return {
        {{kDataSpaces}, true, {}},
        {{kDataSpaces, "Version"}, false, toString(version)},
        {{kDataSpaces, "DataSpaceMap"}, false, toString(map)},
        {{kDataSpaces, "DataSpaceInfo"}, true, {}},
        {{kDataSpaces, "DataSpaceInfo", "StrongEncryptionDataSpace"}, false, toString(dataSpace)},
        {{kDataSpaces, "TransformInfo"}, true, {}},
        {{kDataSpaces, "TransformInfo", "StrongEncryptionTransform"}, true, {}},
        {{kDataSpaces, "TransformInfo", "StrongEncryptionTransform", "\x06Primary"}, false, toString(primary)},
    };
}

// True only for a stream, not a storage, directly under the root with exactly that name. A stream
// of the same name inside a storage does not match.
bool isTopLevelStream(const CompoundEntry& e, std::string_view name) {
    return !e.storage && e.path.size() == 1 && e.path[0] == name;
}

// Entries are ordered as fresh EncryptionInfo, fresh EncryptedPackage, the data-space entries,
// then the carried-over entries unchanged. A missing-library error keeps its own description, and
// any other write error gets a prefix; both are thrown as kErrSaveFailed.
std::string buildContainer(AgileStreams streams, const std::vector<CompoundEntry>& kept) {
    std::vector<CompoundEntry> entries;
    entries.push_back({{"EncryptionInfo"}, false, std::move(streams.encryptionInfo)});
    entries.push_back({{"EncryptedPackage"}, false, std::move(streams.encryptedPackage)});
    for (auto& e : dataSpacesEntries()) entries.push_back(std::move(e));
    entries.insert(entries.end(), kept.begin(), kept.end());
    std::string container;
    if (auto err = writeCompoundFile(entries, container)) {
        if (err->kind == CompoundError::Kind::NoLibrary) throw EngineError(kErrSaveFailed, err->description);
        throw EngineError(kErrSaveFailed, "The encrypted document could not be written: " + err->description);
    }
    return container;
}

// Maps read errors the same way, but as kErrOpenFailed.
std::vector<CompoundEntry> readContainer(std::string_view bytes) {
    std::vector<CompoundEntry> entries;
    if (auto err = readCompoundFile(bytes, entries)) {
        if (err->kind == CompoundError::Kind::NoLibrary) throw EngineError(kErrOpenFailed, err->description);
        throw EngineError(kErrOpenFailed, "The encrypted document is damaged: " + err->description);
    }
    return entries;
}

// Encrypts packages again under the password a document was opened with,
// from the key derivation made at open: only fresh random values and the
// cheap per-block digests are computed per save.
class AgileEncryptionContext : public EncryptionContext {
public:
    // Takes ownership of the key, its parameters and the kept entries.
    AgileEncryptionContext(PasswordKey key, AgileKeyParams keyData, std::vector<CompoundEntry> kept)
        : mKey(std::move(key)), mKeyData(std::move(keyData)), mKept(std::move(kept)) {}

    // Each call encrypts afresh from the stored key and builds a whole new container with the kept
    // entries. Members are only read, so one context can serve repeated saves.
    std::string encrypt(std::string_view packageBytes) const override {
        return buildContainer(encryptAgile(mKey, mKeyData, asBytes(packageBytes)), mKept);
    }

private:
    PasswordKey mKey;
    AgileKeyParams mKeyData;
    // Streams and storages of the original container other than the
    // encryption streams and the data spaces, carried over unchanged.
    std::vector<CompoundEntry> mKept;
};

}  // namespace

// Shorter input is rejected before memcmp, so the comparison never reads past the end.
bool isCompoundFile(std::string_view bytes) {
    return bytes.size() >= sizeof kCompoundFileSignature &&
           std::memcmp(bytes.data(), kCompoundFileSignature, sizeof kCompoundFileSignature) == 0;
}

DecryptedPackage decryptPackage(std::string_view compoundFileBytes, std::u16string_view password) {
    if (!isCompoundFile(compoundFileBytes))
        throw EngineError(kErrOpenFailed, "The file is not an encrypted document (no compound file signature)");
    // info and package below point into this vector, so it must not be resized while those
    // pointers are in use.
    std::vector<CompoundEntry> entries = readContainer(compoundFileBytes);
    const CompoundEntry* info = nullptr;
    const CompoundEntry* package = nullptr;
    bool wordDocument = false;
    bool rightsManagement = false;
    std::vector<CompoundEntry> kept;
    // One pass classifies every entry. If a top-level name appears more than once, the last one
    // found is used.
    for (auto& e : entries) {
        if (isTopLevelStream(e, "EncryptionInfo")) {
            info = &e;
        } else if (isTopLevelStream(e, "EncryptedPackage")) {
            package = &e;
        } else if (!e.path.empty() && e.path[0] == kDataSpaces) {
            // Only the last path element is tested, so a rights-management storage or stream at
            // any depth under the data spaces counts.
            if (e.path.back() == "DRMEncryptedDataSpace" || e.path.back() == "DRMEncryptedTransform")
                rightsManagement = true;
        } else {
            // Only noted so that the error below can say the file is a Word 97-2003 document.
            if (isTopLevelStream(e, "WordDocument")) wordDocument = true;
        }
    }
    // Tested before the missing-stream case, so such a file gets the rights-management message.
    if (rightsManagement)
        throw EngineError(kErrOpenFailed,
                          "The document's encryption is not supported: it is protected by rights management");
    if (info == nullptr || package == nullptr) {
        if (wordDocument)
            throw EngineError(kErrOpenFailed, "The file is a Word 97-2003 document, not an encrypted Word package");
        throw EngineError(kErrOpenFailed, "The compound file holds no encrypted package");
    }

    ByteView infoBytes = asBytes(info->data);
    if (infoBytes.size() < 8)
        throw EngineError(kErrOpenFailed, "The encrypted document is damaged: its encryption description is cut short");
    // Major version at offset 0 and minor at offset 2, each 16-bit little-endian.
    const std::uint32_t major = readLe16(infoBytes, 0);
    const std::uint32_t minor = readLe16(infoBytes, 2);

    PasswordKey key;
    AgileKeyParams keyData;
    DecryptedPackage result;
    // Example: a file starting 04 00 04 00 is version 4.4 and goes to agile; 3.2 or 4.2 go to
    // standard; 3.3 throws with "version 3.3".
    if (major == 4 && minor == 4) {
        result.packageBytes = decryptAgile(infoBytes, asBytes(package->data), password, key, keyData);
    } else if ((major == 2 || major == 3 || major == 4) && minor == 2) {
        result.packageBytes = decryptStandard(infoBytes, asBytes(package->data), password, key);
        // Written again as agile encryption with the parameters of the
        // original's password side.
        keyData = key.params;
    } else {
        throw EngineError(kErrOpenFailed, "The document's encryption is not supported: version " +
                                              std::to_string(major) + "." + std::to_string(minor));
    }

    // Runs only after decryption, because moving entries out would empty the data that info and
    // package point at. Those two are skipped by address.
    for (auto& e : entries) {
        if (&e == info || &e == package || (!e.path.empty() && e.path[0] == kDataSpaces)) continue;
        kept.push_back(std::move(e));
    }
    result.context = std::make_unique<AgileEncryptionContext>(std::move(key), std::move(keyData), std::move(kept));
    return result;
}

// Rejects spin counts above kMaxSpinCount before any work is done. The salt is random on each
// call, so two calls with the same input give different containers. No entries are carried over.
std::string encryptPackage(std::string_view packageBytes, std::u16string_view password, std::uint32_t spinCount) {
    if (spinCount > kMaxSpinCount) throw EngineError(kErrBadValue, "The spin count is out of range");
    AgileKeyParams params = defaultAgileParams();
    params.salt = randomBytes(params.saltSize);
    PasswordKey key = PasswordKey::derive(std::move(params), spinCount, password);
    return buildContainer(encryptAgile(key, defaultAgileParams(), asBytes(packageBytes)), {});
}

}  // namespace tarnwick::word::crypto
