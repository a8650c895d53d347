#pragma once
// Documents that another program holds open. Word leaves an owner file
// beside an open document ("~$" and the name, the name shortened by its first
// one or two characters when it is long); LibreOffice leaves ".~lock.NAME#".
// Such a document is treated as read-only: the other program's copy would
// overwrite ours, or ours its unsaved work.
#include <string>
#include <vector>

namespace tarnwick {

// The marker files that would show the document open elsewhere.
std::vector<std::u16string> ownerFileCandidates(const std::u16string& vFilePath);
// The first marker file that exists, or the empty text.
std::u16string ownerFileOf(const std::u16string& vFilePath);
inline bool isHeldOpenElsewhere(const std::u16string& vFilePath) {
    return !ownerFileOf(vFilePath).empty();
}

}  // namespace tarnwick
