/*
 * Reads and writes the lock-file record, builds this process's own record and judges whether a
 * found record is stale. A record from another login or host is never stale. This program's
 * records name a process id, which is probed with kill. A LibreOffice record is stale only when a
 * scan of /proc finds no office process of this user, and tests can replace that scan through
 * setUserOfficeCheck.
 */
#include "run/LockFileRecord.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/ProcessIdentity.h"
#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "run/RevisionAuthor.h"

namespace tarnwick {
namespace {

// Each ',', ';' and '\' gets a backslash so parseLockFileRecord reads the field back intact: "a,b"
// becomes "a\,b".
std::string escaped(std::string_view field) {
    std::string out;
    for (char c : field) {
        if (c == ',' || c == ';' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

bool processAlive(pid_t pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks. EPERM means the process exists under another user, so it counts as
    // alive. A pid of 0 or below would name a process group, so it is refused.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

std::function<bool()>& userOfficeCheck() {
    // Empty until setUserOfficeCheck sets it; every call shares this one object.
    static std::function<bool()> check;
    return check;
}

// A LibreOffice process of this user runs (see isUserOfficeProcess).
bool officeRunsForThisUser() {
    // A check that has been set replaces the /proc scan entirely.
    if (const auto& check = userOfficeCheck()) return check();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t pid = 0;
        std::from_chars(name.data(), name.data() + name.size(), pid);
        if (isUserOfficeProcess(pid)) return true;
    }
    return false;
}

}  // namespace

bool parseLockFileRecord(std::string_view bytes, LockFileRecord& record) {
    std::vector<std::string> fields(1);
    bool ended = false;
    // A backslash takes the next byte literally, ',' opens a field, and ';' or a line end stops
    // the record: "a\,b,c,d;" gives the fields "a,b", "c" and "d".
    for (size_t i = 0; i < bytes.size() && !ended; ++i) {
        const char c = bytes[i];
        if (c == '\\' && i + 1 < bytes.size()) {
            fields.back().push_back(bytes[++i]);
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == ';' || c == '\n' || c == '\r') {
            ended = true;
        } else {
            fields.back().push_back(c);
        }
    }
    // Fewer than three fields is no record. A missing date or profile becomes empty, and fields
    // past the fifth are dropped.
    if (fields.size() < 3) return false;
    fields.resize(5);
    record = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    return true;
}

std::string formatLockFileRecord(const LockFileRecord& r) {
    return escaped(r.by) + "," + escaped(r.login) + "," + escaped(r.host) + "," + escaped(r.date) + "," +
           escaped(r.profile) + ";";
}

std::string currentLogin() {
    // Without a known login name, the numeric uid stands in.
    if (const auto& login = accountNames().login) return *login;
    return std::to_string(::getuid());
}

std::string currentHost() {
    return machineName();
}

LockFileRecord ownLockFileRecord() {
    LockFileRecord r;
    r.login = currentLogin();
    r.by = text::toUtf8(systemUserName());
    if (r.by.empty()) r.by = r.login;
    r.host = currentHost();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[32] = {};
    // If localtime_r fails, the zeroed buffer leaves the date empty.
    if (::localtime_r(&now, &local)) std::strftime(date, sizeof date, "%d.%m.%Y %H:%M", &local);
    r.date = date;
    r.profile = std::string(kOwnProfilePrefix) + std::to_string(processId());
    return r;
}

// Its /proc entry belongs to our uid and its command name is the office
// binary's. The office that converts this program's own documents names its
// profile in a private folder of ours and holds no user's document.
bool isUserOfficeProcess(pid_t pid) {
    const std::filesystem::path entry = "/proc/" + std::to_string(pid);
    struct stat st {};
    if (::stat(entry.c_str(), &st) != 0 || st.st_uid != ::getuid()) return false;
    std::string command = processFile(pid, "comm");
    // The comm file ends its name with a newline.
    if (command.ends_with('\n')) command.pop_back();
    if (command != "soffice.bin" && command != "soffice" && command != "oosplash") return false;
    const std::string arguments = processFile(pid, "cmdline");
    // A process that ended meanwhile reads as empty: not an office that holds a document.
    return !arguments.empty() && arguments.find("/" + std::string(office::kPrivateFolderPrefix)) == std::string::npos;
}

std::function<bool()> setUserOfficeCheck(std::function<bool()> check) {
    // Returns the previous check so a test can put it back.
    return std::exchange(userOfficeCheck(), std::move(check));
}

bool isStaleLockFileRecord(const LockFileRecord& record) {
    // Processes of another user or machine cannot be checked, so such records are never stale.
    if (record.login != currentLogin() || record.host != currentHost()) return false;
    if (record.profile.starts_with(kOwnProfilePrefix)) {
        const std::string_view digits = std::string_view(record.profile).substr(kOwnProfilePrefix.size());
        pid_t pid = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        // A profile whose remainder is not wholly digits, such as "tarnwick-run:12x", is treated
        // as held.
        if (ec != std::errc() || end != digits.data() + digits.size()) return false;
        return !processAlive(pid);
    }
    return !officeRunsForThisUser();
}

}  // namespace tarnwick
