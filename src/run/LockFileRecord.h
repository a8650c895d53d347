#pragma once
// The one-line record in a ".~lock.NAME#" file, the marker LibreOffice (and
// this program while it edits a document) leaves beside an open document:
// "by,login,host,date,profile;" with ',' ';' and '\' escaped by a backslash.
// Knowing who wrote it lets a run tell a live holder from a marker that a
// crashed program left behind.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

struct LockFileRecord {
    std::string by;       // the holder's full name, shown to other users
    std::string login;    // the holder's login name
    std::string host;     // the machine the holder runs on
    std::string date;     // "DD.MM.YYYY HH:MM"
    std::string profile;  // LibreOffice: its profile folder; this program: kOwnProfilePrefix and its process id
};

// The profile field by which this program's own lock files are known.
inline constexpr std::string_view kOwnProfilePrefix = "tarnwick-run:";

// True for a record this program wrote (of whichever run).
inline bool isOwnLockFileRecord(const LockFileRecord& record) {
    return record.profile.starts_with(kOwnProfilePrefix);
}

// The record of a lock file's bytes; false when they hold no record.
bool parseLockFileRecord(std::string_view bytes, LockFileRecord& record);
std::string formatLockFileRecord(const LockFileRecord& record);
// The record this process writes: this user, this host, now, its process id.
LockFileRecord ownLockFileRecord();

// This user's login name and this machine's name as lock files record them.
std::string currentLogin();
std::string currentHost();

// True when the record belongs to nobody any more: written by this user on
// this machine by a process that is gone (this program's records name their
// process; a LibreOffice record counts as gone when no LibreOffice of this
// user runs, as LibreOffice itself judges its own leftovers).
bool isStaleLockFileRecord(const LockFileRecord& record);

// Whether the process is a LibreOffice of this user that may hold a user's
// document: not one of the offices this program starts for its own conversions.
bool isUserOfficeProcess(pid_t pid);

// Replaces the look at this machine's processes that tells whether a
// LibreOffice of this user runs (empty: the real look); returns the one it
// replaces. Tests of the lock-file rules set their own answer, so that they
// hold whatever the machine runs.
std::function<bool()> setUserOfficeCheck(std::function<bool()> check);

}  // namespace tarnwick
