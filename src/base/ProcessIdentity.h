#pragma once
// Who and where this process runs: the account, the machine and the process
// id, as lock files, temporary file names and tracked changes record them.
// Each is asked of the system once per process (the account lookup reads
// the password database), then kept: none of them changes while the program
// runs, and nothing it forks saves files or writes lock files.
#include <sys/types.h>

#include <optional>
#include <string>

namespace tarnwick {

struct AccountNames {
    std::optional<std::string> login;  // the login name; none when the account has no entry
    std::string comment;               // the comment field (the full name, then more fields after commas)
};

// The entry of the account running the program (the real user id).
const AccountNames& accountNames();

// This machine's name; empty when it cannot be found.
const std::string& machineName();

pid_t processId();

// What the kernel says of a process in the file name of its /proc entry
// ("cmdline", "comm"); empty when it cannot be read. Read with plain system
// calls: a process can end in the middle of the read, which a C++ stream
// buffer reports by throwing.
std::string processFile(pid_t pid, const char* name);

}  // namespace tarnwick
