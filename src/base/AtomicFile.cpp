#include "base/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "base/DeferredFolderSync.h"
#include "base/ProcessIdentity.h"

namespace tarnwick {
namespace {

constexpr std::string_view kPrefix = ".~tw.";
constexpr std::string_view kSuffix = ".tmp";
constexpr std::string_view kRandom = "XXXXXX";
// Linux gives up on a chain of links after 40 as well.
constexpr int kMaxLinks = 40;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// The final component's links followed, relative ones against their own folder,
// so that a link's target is replaced and the link stays. A dangling link yields
// the path it points to, which the commit then creates. status receives the
// file found at the end, none when there is none (a new file).
std::error_code followLinks(std::filesystem::path& p, std::optional<struct stat>& status) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0) {
            status.reset();
            return {};
        }
        if (!S_ISLNK(st.st_mode)) {
            status = st;
            return {};
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) return ec;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return {ELOOP, std::generic_category()};
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? "." : folder;
}

// umask() can only be read by setting it, which races with other threads
// creating files; the kernel also reports it in /proc.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// A leftover of an earlier run is removed the first time this process saves
// into its folder; later saves there find none a living process could not own.
void cleanFolderOnce(const std::filesystem::path& folder) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(folder).second) return;
    }
    removeStaleTemporaryFiles(folder);
}

bool isDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

const std::string& hostName() {
    static const std::string host = [] {
        std::string name = machineName();
        if (name.empty()) return std::string("localhost");
        for (char& c : name)
            if (c == '/') c = '_';
        return name;
    }();
    return host;
}

TemporaryFile::TemporaryFile(const std::filesystem::path& target) : mTarget(target) {}

TemporaryFile::~TemporaryFile() {
    if (mFd >= 0) ::close(mFd);
    if (!mTemp.empty() && !mCommitted) ::unlink(mTemp.c_str());
}

std::error_code TemporaryFile::open() {
    if (!mTemp.empty()) return {EINVAL, std::generic_category()};
    if (auto ec = followLinks(mTarget, mTargetStatus)) return ec;
    const std::filesystem::path folder = folderOf(mTarget);
    cleanFolderOnce(folder);
    const std::string name = std::string(kPrefix) + hostName() + "." + std::to_string(processId()) + "." +
                             std::string(kRandom) + std::string(kSuffix);
    std::string pattern = (folder / name).string();
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC);
    if (fd < 0) return lastError();
    mFd = fd;
    mTemp = pattern;
    return {};
}

std::error_code TemporaryFile::create() {
    if (auto ec = open()) return ec;
    ::close(mFd);
    mFd = -1;
    return {};
}

std::error_code TemporaryFile::commit() {
    if (mTemp.empty() || mCommitted) return {EINVAL, std::generic_category()};
    // A writer by name may have closed and reopened the file: what it wrote
    // is flushed through a descriptor of the file the name holds now.
    if (mFd < 0) mFd = ::open(mTemp.c_str(), O_RDONLY | O_CLOEXEC);
    if (mFd < 0) return lastError();
    const int fd = std::exchange(mFd, -1);
    auto fail = [fd](std::error_code ec) {
        ::close(fd);
        return ec;
    };
    const bool replacing = mTargetStatus.has_value();
    struct stat st {};
    if (replacing) st = *mTargetStatus;
    if (replacing && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
        // Only a privileged process may give the file away; keeping the group
        // alone is allowed to any member of it, and failing both costs nothing
        // the user could have had.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            if (errno != EPERM) return fail(lastError());
            (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
    }
    // After the owner, which may clear the set-id bits.
    const mode_t mode = mMode ? *mMode : replacing ? (st.st_mode & 07777) : (0666 & ~currentUmask());
    if (::fchmod(fd, mode) != 0) return fail(lastError());
    // Also where a write of the content failed late (a full disk, a quota).
    if (::fsync(fd) != 0) return fail(lastError());
    if (::close(fd) != 0) return lastError();
    if (::rename(mTemp.c_str(), mTarget.c_str()) != 0) return lastError();
    mCommitted = true;
    // The rename is durable once the folder is flushed. The target is replaced
    // by now either way, so a folder that cannot be flushed is no failure.
    if (mFolderSync)
        mFolderSync->add(folderOf(mTarget));
    else
        syncFolder(folderOf(mTarget));
    return {};
}

std::error_code writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

std::error_code replaceFileAtomically(const std::filesystem::path& target, const FileWriter& write,
                                      std::optional<mode_t> mode, DeferredFolderSync* folderSync) {
    TemporaryFile tmp(target);
    if (auto ec = tmp.open()) return ec;
    if (auto ec = write(tmp.descriptor())) return ec;
    if (mode) tmp.setMode(*mode);
    if (folderSync) tmp.deferFolderSync(*folderSync);
    return tmp.commit();
}

std::error_code replaceFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                      DeferredFolderSync* folderSync) {
    return replaceFileAtomically(
        target, [bytes](int fd) { return writeAll(fd, bytes); }, std::nullopt, folderSync);
}

std::error_code replaceFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                                      DeferredFolderSync* folderSync) {
    return replaceFileAtomically(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                 folderSync);
}

bool parseTemporaryFileName(std::string_view name, std::string* host, pid_t* pid) {
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return false;
    std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // host.pid.random, where only the host may itself hold dots.
    const size_t lastDot = middle.rfind('.');
    if (lastDot == std::string_view::npos || middle.size() - lastDot - 1 != kRandom.size()) return false;
    middle = middle.substr(0, lastDot);
    const size_t pidDot = middle.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0) return false;
    const std::string_view pidText = middle.substr(pidDot + 1);
    if (!isDigits(pidText) || pidText.size() > 9) return false;
    if (host) *host = std::string(middle.substr(0, pidDot));
    if (pid) *pid = static_cast<pid_t>(std::stol(std::string(pidText)));
    return true;
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
    const std::string ourHost = hostName();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string host;
        pid_t pid = 0;
        if (!parseTemporaryFileName(it->path().filename().string(), &host, &pid)) continue;
        if (host != ourHost || pid <= 0) continue;
        // EPERM means the process lives under another user: not ours to judge.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code typeEc;
        if (!std::filesystem::is_regular_file(it->symlink_status(typeEc))) continue;
        std::filesystem::remove(it->path(), typeEc);
    }
}

}  // namespace tarnwick
