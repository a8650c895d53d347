#pragma once
// A document held for the time a replacing run edits it, in the ways other
// programs look for: an advisory lock on the file (so a second run cannot
// read it until this one has written it back, and no save of one run can
// silently undo the other's) and a LibreOffice lock file ".~lock.NAME#"
// naming this user, this machine and this process. Taking a hold never
// waits: a document held elsewhere is read-only for this run.
#include <optional>
#include <string>

namespace tarnwick {

class DocumentHold {
public:
    // Tries to take the document at vFilePath. Unless ignoreOwnerFiles, a
    // live owner or lock file of another program refuses the hold too.
    static DocumentHold take(const std::u16string& vFilePath, bool ignoreOwnerFiles);

    DocumentHold(DocumentHold&& other) noexcept;
    DocumentHold& operator=(DocumentHold&& other) noexcept;
    DocumentHold(const DocumentHold&) = delete;
    DocumentHold& operator=(const DocumentHold&) = delete;
    // Removes the lock file this hold made and drops the advisory lock.
    ~DocumentHold();

    bool held() const { return mFd >= 0; }
    // The held document, open read-only (-1 when not held): what the path
    // named when the hold was taken.
    int descriptor() const { return mFd; }
    // Not held because someone else holds the document (the document is
    // read-only for this run); otherwise an unheld document could not be
    // opened at all.
    bool refused() const { return mRefused; }
    // Why the hold was not taken (empty when held).
    const std::u16string& reason() const { return mReason; }

private:
    DocumentHold() = default;
    void release() noexcept;

    int mFd = -1;
    std::string mLockFile;    // the lock file this hold made; empty when none
    std::string mLockRecord;  // what it was written with, so only our own is removed
    std::u16string mReason;
    bool mRefused = false;
};

}  // namespace tarnwick
