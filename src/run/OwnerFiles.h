#pragma once
// Documents that another program holds open. Word leaves an owner file
// beside an open document ("~$" and the name, the name shortened by its first
// one or two characters when it is long); LibreOffice, and this program while
// it edits, leave ".~lock.NAME#". Such a document is treated as read-only:
// the other program's copy would overwrite ours, or ours its unsaved work.
//
// A marker only counts when it still means something: a lock file that this
// user's own program left behind on this machine is stale, and a shortened
// owner file belongs to the sibling whose name it matches best, not to every
// document that shortens to the same name.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The marker files that would show the document open elsewhere, Word's
// owner files by how much of the name they keep, then the lock file.
std::vector<std::u16string> ownerFileCandidates(const std::u16string& vFilePath);

// The marker that makes a document read-only, and why, in words that name it.
struct OwnerFileHold {
    std::u16string path;
    std::u16string reason;
};
std::optional<OwnerFileHold> ownerFileOf(const std::u16string& vFilePath);
inline bool isHeldOpenElsewhere(const std::u16string& vFilePath) {
    return ownerFileOf(vFilePath).has_value();
}

// The user name recorded in Word's owner file: a length byte and that many
// 8-bit characters in the first 54 bytes, then at offset 54 a 16-bit length
// and the name in UTF-16LE (preferred when present). Empty when the bytes
// record no name.
std::u16string ownerFileUserName(std::string_view bytes);

}  // namespace tarnwick
