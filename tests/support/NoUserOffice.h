#pragma once
// While it lives, no LibreOffice of this user counts as running: the
// lock-file rules are tested as on a machine where none runs, whatever runs
// on this one.
#include <functional>
#include <utility>

#include "run/LockFileRecord.h"

namespace tarnwick::testing {

class NoUserOffice {
public:
    NoUserOffice() : mSaved(setUserOfficeCheck([] { return false; })) {}
    ~NoUserOffice() { setUserOfficeCheck(std::move(mSaved)); }
    NoUserOffice(const NoUserOffice&) = delete;
    NoUserOffice& operator=(const NoUserOffice&) = delete;

private:
    std::function<bool()> mSaved;
};

}  // namespace tarnwick::testing
