/*
 * Decides whether another program holds a document open by probing, in order, the marker names
 * that ownerFileCandidates builds: the "~$" owner files first, then the ".~lock.NAME#" lock file.
 * An owner file that a sibling document matches better is passed over. A lock file is parsed as a
 * LockFileRecord; a stale one is ignored, and deleted when this program left it. The hold returned
 * names the marker and, where the marker records one, the user who holds it.
 */
#include "run/OwnerFiles.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/Utf.h"
#include "run/FileSelection.h"
#include "run/LockFileRecord.h"
#include "run/NativePath.h"

namespace tarnwick {
namespace fs = std::filesystem;

namespace {

// Enough for the wide name at offset 54: 162 bytes leave (162 - 56) / 2 = 53 UTF-16 units after
// its length.
constexpr size_t kWordOwnerFileSize = 162;
constexpr size_t kWideNameOffset = 54;
constexpr size_t kMaxLockFileRead = 4096;

std::string readHead(const std::u16string& path, size_t limit) {
    std::ifstream in(toPath(path), std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    // Trimmed to what was read: a short file gives fewer bytes, and one that cannot be opened
    // gives none.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool isMarkerFile(const std::u16string& path) {
    std::error_code ec;
    // Errors read as false, and a directory of that name is no marker.
    return fs::is_regular_file(toPath(path), ec);
}

// True when another document in the folder keeps more of the owner file's
// name than this one does: the owner file is that document's, not ours.
bool belongsToABetterMatch(const std::u16string& folder, const std::u16string& ownName, const std::u16string& kept,
                           size_t dropped) {
    if (dropped == 0) return false;
    std::error_code ec;
    // kept is the name with its dropped leading characters removed. A document named exactly kept
    // keeps all of it, so "port.docx" owns "~$port.docx" rather than "report.docx".
    if (kept != ownName && fs::is_regular_file(toPath(folder + kept), ec)) return true;
    if (dropped < 2) return false;
    // With two characters dropped, a sibling with one more leading character ("eport.docx") also
    // keeps more; an unreadable folder yields no entries.
    for (const auto& entry : fs::directory_iterator(toPath(folder.empty() ? u"." : folder), ec)) {
        const std::u16string name = fromPath(entry.path().filename());
        if (name == ownName || isOwnerFileName(name) || name.size() != kept.size() + 1) continue;
        if (name.compare(1, std::u16string::npos, kept) == 0) return true;
    }
    return false;
}

std::u16string byWhom(const std::u16string& name) {
    return name.empty() ? std::u16string() : u" by " + name;
}

}  // namespace

std::vector<std::u16string> ownerFileCandidates(const std::u16string& vFilePath) {
    const std::u16string name = fileNameOf(vFilePath);
    const std::u16string folder = vFilePath.substr(0, vFilePath.size() - name.size());
    std::vector<std::u16string> candidates;
    if (name.empty()) return candidates;
    // For "report.docx" this gives "~$report.docx", "~$eport.docx" and "~$port.docx". drop stays
    // below the name's length, so a one-character name gives only "~$" plus that character.
    for (size_t drop = 0; drop <= 2 && drop < name.size(); ++drop) {
        candidates.push_back(folder + u"~$" + name.substr(drop));
    }
    candidates.push_back(folder + u".~lock." + name + u"#");
    return candidates;
}

std::u16string ownerFileUserName(std::string_view bytes) {
    // Wide form first: a little-endian unit count at 54 (bytes 5, 0 give five units), with the
    // units from offset 56, taken only when all of them fit.
    if (bytes.size() >= kWideNameOffset + 2) {
        const size_t units = static_cast<unsigned char>(bytes[kWideNameOffset]) |
                             static_cast<size_t>(static_cast<unsigned char>(bytes[kWideNameOffset + 1])) << 8;
        if (units > 0 && kWideNameOffset + 2 + 2 * units <= bytes.size()) {
            std::u16string name;
            for (size_t i = 0; i < units; ++i) {
                const size_t at = kWideNameOffset + 2 + 2 * i;
                name.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) |
                                                     static_cast<unsigned char>(bytes[at + 1]) << 8));
            }
            return name;
        }
    }
    if (bytes.empty()) return {};
    const size_t length = static_cast<unsigned char>(bytes[0]);
    // The 8-bit form needs a length of 1..53 that fits in the bytes; otherwise no name is
    // recorded.
    if (length == 0 || length >= kWideNameOffset || 1 + length > bytes.size()) return {};
    return text::fromCp1252(bytes.substr(1, length));
}

std::optional<OwnerFileHold> ownerFileOf(const std::u16string& vFilePath) {
    const std::u16string name = fileNameOf(vFilePath);
    if (name.empty()) return std::nullopt;
    const std::u16string folder = vFilePath.substr(0, vFilePath.size() - name.size());
    const auto candidates = ownerFileCandidates(vFilePath);
    // Every candidate but the last, which is the lock file; i is the number of characters dropped.
    for (size_t i = 0; i + 1 < candidates.size(); ++i) {
        const std::u16string& owner = candidates[i];
        if (!isMarkerFile(owner)) continue;
        // Strips the folder and the two characters of "~$" to get the part of the name the owner
        // file keeps.
        if (belongsToABetterMatch(folder, name, owner.substr(folder.size() + 2), i)) continue;
        return OwnerFileHold{owner, u"The document is open in another program" +
                                        byWhom(ownerFileUserName(readHead(owner, kWordOwnerFileSize))) +
                                        u" (owner file " + owner + u")"};
    }
    const std::u16string& lock = candidates.back();
    if (!isMarkerFile(lock)) return std::nullopt;
    LockFileRecord record;
    const bool known = parseLockFileRecord(readHead(lock, kMaxLockFileRead), record);
    if (known && isStaleLockFileRecord(record)) {
        // A killed run of ours left it: cleared, as its temporary files are,
        // so that it does not linger beside the document. Another program's
        // leftover is its own to clear.
        if (isOwnLockFileRecord(record)) ::unlink(toPath(lock).c_str());
        return std::nullopt;
    }
    // A record that did not parse still holds the document, with no holder named.
    const std::u16string holder = known ? text::fromUtf8(record.by.empty() ? record.login : record.by) : u"";
    const bool ours = known && isOwnLockFileRecord(record);
    return OwnerFileHold{lock, (ours ? u"The document is being edited by another run" + byWhom(holder)
                                     : u"The document is open in another program" + byWhom(holder)) +
                                   u" (lock file " + lock + u")"};
}

}  // namespace tarnwick
