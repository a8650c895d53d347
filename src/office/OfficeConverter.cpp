/*
 * Runs one Python helper that drives a headless LibreOffice over a socket pair: one request line
 * goes in and one answer line comes back. Under the mutex, convert builds a JSON request, starts
 * the helper on demand through startLocked, then sends the request and reads the reply against a
 * deadline in exchangeLocked and readLine. A stop, a timeout or a nonsense answer goes through
 * stopLocked, which closes the socket, kills the helper's process group and reaps it, so the next
 * convert starts a new one. A start failure is stored in the shared start record and returned to
 * later conversions without another attempt.
 */
#include "office/OfficeConverter.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "base/AtomicFile.h"
#include "base/JsonText.h"
#include "office/OfficeHelperScript.h"
#include "office/OfficeLeftovers.h"

extern char** environ;

namespace tarnwick::office {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kInstallHint =
    "install LibreOffice (Debian package libreoffice-writer-nogui) or give the path of its soffice program "
    "(--soffice, or TARNWICK_SOFFICE)";

// A path counts only if it is a regular file this process may execute; an error from the file
// check counts as no.
bool isExecutable(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// Searches PATH left to right and skips empty entries: with PATH "/usr/bin::/bin" it tries
// /usr/bin/name, skips the empty entry, then tries /bin/name; with no PATH nothing is found.
std::optional<fs::path> onPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (!path) return std::nullopt;
    std::string_view rest(path);
    while (true) {
        const size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        if (!dir.empty() && isExecutable(fs::path(dir) / name)) return fs::path(dir) / name;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Debian's UNO bridge belongs to the system's Python, not to one a user put first on PATH.
fs::path pythonProgram() {
    if (isExecutable("/usr/bin/python3")) return "/usr/bin/python3";
    // Falls back to the bare name when python3 is found nowhere on PATH.
    return onPath("python3").value_or("python3");
}

// Splits on every tab and keeps empty fields: "ok\t1" gives {"ok", "1"} and a line without tabs
// gives one field, since at npos substr takes the rest.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t from = 0;
    while (true) {
        const size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab - from));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

// Maps the helper's failure kind to the enum; any unknown kind counts as a load failure.
ConversionFailure failureOfKind(const std::string& kind) {
    if (kind == "password") return ConversionFailure::Password;
    if (kind == "store") return ConversionFailure::Store;
    if (kind == "encryption") return ConversionFailure::Encryption;
    if (kind == "missing") return ConversionFailure::NotInstalled;
    if (kind == "start") return ConversionFailure::Start;
    if (kind == "ended") return ConversionFailure::Ended;
    return ConversionFailure::Load;
}

Conversion failed(ConversionFailure failure, std::string message) {
    return Conversion{failure, false, std::move(message)};
}

// Loops until every byte is sent, since send may take only part; an interrupted call is retried,
// and an error or a zero-byte send reports failure.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL: a helper that died must not take the program with it through SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr std::string_view kEndedDuringConversion =
    "LibreOffice stopped while it converted the document (it may be damaged)";

// What a user checks when LibreOffice does not come up.
std::string startHint(const fs::path& soffice) {
    return "; check that \"" + soffice.string() +
           " --headless --terminate_after_init\" ends without an error on this machine, or name another LibreOffice "
           "with --soffice";
}

// Truncates to whole seconds: the default limit of 120000 ms reads "120 s", and 1500 ms reads "1
// s".
std::string seconds(std::chrono::milliseconds limit) {
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
}

// The process id, a per-process counter and a random number keep the names apart: process 4312's
// first call gives a name ending in _4312_1_ followed by the random value.
std::string uniqueName() {
    static std::atomic<int> counter{0};
    std::random_device random;
    return "tarnwick_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" + std::to_string(random());
}

// This process's environment with TMPDIR set to the private folder's: the
// helper and the office make their temporary files there.
std::vector<std::string> helperEnvironment(const fs::path& tmp) {
    // Drops every existing TMPDIR entry before it adds the private one, so the helper sees exactly
    // one.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable)
        if (!std::string_view(*variable).starts_with("TMPDIR=")) environment.emplace_back(*variable);
    environment.push_back("TMPDIR=" + tmp.string());
    return environment;
}

}  // namespace

OfficeConverter::OfficeConverter(OfficeOptions options, std::shared_ptr<OfficeStartRecord> startRecord)
    : mOptions(std::move(options)),
      mStartRecord(startRecord ? std::move(startRecord) : std::make_shared<OfficeStartRecord>()) {}

// Holds the lock so no conversion runs while the office is stopped gently and its folder removed.
OfficeConverter::~OfficeConverter() {
    std::lock_guard lock(mMutex);
    stopLocked(true);
    if (!mFolder.empty()) {
        std::error_code ec;
        fs::remove_all(mFolder, ec);
    }
}

std::optional<fs::path> OfficeConverter::findSoffice(const fs::path& configured) {
    // A configured path that is not executable gives none rather than a fallback; the environment
    // variable, when set and non-empty, is likewise final, and only then is PATH searched.
    if (!configured.empty()) return isExecutable(configured) ? std::optional(configured) : std::nullopt;
    if (const char* env = std::getenv("TARNWICK_SOFFICE"); env && *env)
        return isExecutable(env) ? std::optional<fs::path>(env) : std::nullopt;
    return onPath("soffice");
}

fs::path OfficeConverter::privateFolder() {
    // Made on first need and kept for the converter's life; later calls return the same folder.
    if (mFolder.empty()) {
        const fs::path temp = fs::temp_directory_path();
        // Once a process: what a killed run left there goes before this run adds its own.
        static std::once_flag cleaned;
        std::call_once(cleaned, [&] { removeOfficeLeftovers(temp); });
        std::string pattern = (temp / privateFolderPattern()).string();
        // mkdtemp makes the folder 0700: the documents' text and the profile stay the user's own.
        if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        mFolder = pattern;
        // The office's own temporary files (lu*.tmp folders) go here too, so they go with the folder.
        fs::create_directory(mFolder / "tmp");
    }
    return mFolder;
}

fs::path OfficeConverter::makeWorkFolder() {
    std::lock_guard lock(mMutex);
    // Numbered under the mutex, so two calls never share a folder: doc1, doc2 and so on;
    // create_directory throws when it fails.
    const fs::path folder = privateFolder() / ("doc" + std::to_string(++mWorkFolders));
    fs::create_directory(folder);
    return folder;
}

Conversion OfficeConverter::startLocked() {
    // Each start looks for soffice again, so a changed environment or PATH takes effect at the
    // next start.
    const auto soffice = findSoffice(mOptions.soffice);
    if (!soffice)
        return failed(ConversionFailure::NotInstalled,
                      "LibreOffice was not found" +
                          (mOptions.soffice.empty() ? std::string() : " at " + mOptions.soffice.string()) + "; " +
                          std::string(kInstallHint));
    fs::path folder;
    try {
        folder = privateFolder();
    } catch (const std::exception& e) {
        return failed(ConversionFailure::Start, std::string("No private folder for LibreOffice: ") + e.what());
    }
    const fs::path script = folder / "office_helper.py";
    if (auto ec = replaceFileAtomically(script, std::string_view(kOfficeHelperScript)))
        return failed(ConversionFailure::Start, "The LibreOffice helper could not be written: " + ec.message());

    int fds[2];
    // CLOEXEC keeps the parent's end out of the exec'd helper; the child's dup2 copies on
    // descriptors 0 and 1 do not carry the flag, so they stay open as the helper's stdin and
    // stdout.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return failed(ConversionFailure::Start, std::string("No channel to LibreOffice: ") + std::strerror(errno));
    // Everything the child needs is made before fork: between fork and exec only async-signal-safe calls.
    const std::string python = pythonProgram().string();
    const std::string sofficeArg = soffice->string();
    const std::string profile = (folder / "profile").string();
    const std::string pipeName = uniqueName();
    const std::string scriptArg = script.string();
    // The helper watches this process: should it die (even by SIGKILL), the helper ends the office.
    const std::string parent = std::to_string(::getpid());
    // The helper's arguments in order: soffice, the profile folder, the unique pipe name and this
    // process's id.
    std::vector<char*> argv{const_cast<char*>(python.c_str()),
                            const_cast<char*>(scriptArg.c_str()),
                            const_cast<char*>(sofficeArg.c_str()),
                            const_cast<char*>(profile.c_str()),
                            const_cast<char*>(pipeName.c_str()),
                            const_cast<char*>(parent.c_str()),
                            nullptr};
    const std::vector<std::string> environment = helperEnvironment(folder / "tmp");
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // Built before fork; with no processor chosen the set stays empty and is never applied.
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (mProcessor) CPU_SET(*mProcessor, &processors);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int err = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        return failed(ConversionFailure::Start, std::string("LibreOffice could not be started: ") + std::strerror(err));
    }
    // Should execve fail, the child exits with 127 and its end of the socket closes, so the parent
    // reads end of input and reports a helper that ended at start-up.
    if (pid == 0) {
        // Its own process group, so that ending the helper ends the office it started too.
        ::setsid();
        // Inherited by the office: the helper and the office it starts share the processor.
        if (mProcessor) ::sched_setaffinity(0, sizeof processors, &processors);
        ::dup2(fds[1], 0);
        ::dup2(fds[1], 1);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    mHelper = pid;
    mSocket = fds[0];
    // Bytes left over from an earlier helper must not be read as this one's answers.
    mPending.clear();
    ++mStarts;
    // The helper announces a started office with the line "ready"; anything else is a failure.
    const auto line = readLine(Clock::now() + mOptions.startLimit);
    if (line && *line == "ready") return {};
    Conversion why;
    if (line) {
        // An answer with at least three tab-separated fields carries a kind and a message; the
        // kind "missing", for example, becomes NotInstalled, and start failures also get the check
        // hint.
        const auto fields = splitTabs(*line);
        why = fields.size() >= 3 ? failed(failureOfKind(fields[1]), fields[2])
                                 : failed(ConversionFailure::Start, "LibreOffice did not start: " + *line);
        if (why.failure == ConversionFailure::Start) why.message += startHint(*soffice);
    } else if (mSocket < 0) {
        why = failed(ConversionFailure::NotInstalled,
                     "The LibreOffice helper ended at start-up; install the Debian packages python3 and python3-uno");
    } else {
        why = failed(ConversionFailure::Start,
                     "LibreOffice did not start within " + seconds(mOptions.startLimit) + startHint(*soffice));
    }
    // Whatever was started is ended, so a failed start leaves no helper or office running.
    stopLocked(false);
    return why;
}

std::optional<std::string> OfficeConverter::readLine(Clock::time_point deadline) {
    while (true) {
        // A whole line already buffered is returned first; the bytes after it stay in mPending for
        // the next call.
        if (const size_t nl = mPending.find('\n'); nl != std::string::npos) {
            std::string line = mPending.substr(0, nl);
            mPending.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{mSocket, POLLIN, 0};
        // Each wait lasts at most one second and the deadline is checked again after it;
        // interruptions and empty waits loop back.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(mSocket, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The helper ended: whatever it said before that is the answer.
            ::close(mSocket);
            mSocket = -1;
            return std::nullopt;
        }
        mPending.append(buf, static_cast<size_t>(n));
    }
}

void OfficeConverter::stopLocked(bool gently) {
    // Nothing to do without a helper, so a second stop returns at once.
    if (mHelper < 0) return;
    if (mSocket >= 0) {
        // End of input: the helper closes LibreOffice and ends.
        ::shutdown(mSocket, SHUT_WR);
        if (gently) {
            // A gentle stop waits up to 20 seconds, checking every 50 ms, for the helper to exit
            // on its own.
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline && ::waitpid(mHelper, nullptr, WNOHANG) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(mSocket);
        mSocket = -1;
    }
    // Whatever is left of the group (a hung office) goes; the helper is reaped if it was not yet.
    ::kill(-mHelper, SIGKILL);
    ::waitpid(mHelper, nullptr, 0);
    mHelper = -1;
    mPending.clear();
}

void OfficeConverter::stop() {
    std::lock_guard lock(mMutex);
    stopLocked(true);
}

void OfficeConverter::keepOnProcessor(int processor) {
    std::lock_guard lock(mMutex);
    mProcessor = processor;
}

void OfficeConverter::askToEnd() {
    std::lock_guard lock(mMutex);
    // End of input: the helper closes LibreOffice and ends.
    if (mHelper >= 0 && mSocket >= 0) ::shutdown(mSocket, SHUT_WR);
}

bool OfficeConverter::helperEndedLocked() const {
    // WNOWAIT: the helper stays unreaped, so its process id (the group's) is
    // not reused before stopLocked has ended the group.
    siginfo_t info{};
    // info starts zeroed and waitid leaves si_pid zero while the helper is still running, so both
    // conditions are needed.
    return ::waitid(P_PID, static_cast<id_t>(mHelper), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

Conversion OfficeConverter::convert(const fs::path& in, const fs::path& out, std::string_view filter,
                                    const std::optional<std::string>& password, bool keepPassword,
                                    const fs::path& base) {
    std::lock_guard lock(mMutex);
    // Paths go to the helper as absolute paths and are JSON-quoted; optional fields are added only
    // when set, and the newline ends the single-line request.
    std::string request = "{\"in\": " + jsonQuoted(fs::absolute(in).string()) +
                          ", \"out\": " + jsonQuoted(fs::absolute(out).string()) +
                          ", \"filter\": " + jsonQuoted(filter);
    if (password) request += ", \"password\": " + jsonQuoted(*password);
    if (keepPassword) request += ", \"keepPassword\": true";
    if (!base.empty()) request += ", \"base\": " + jsonQuoted(fs::absolute(base).string());
    request += "}\n";
    // Two attempts: a helper found dead, or one that answers "gone", is ended and started once
    // more; a second such failure gives the Ended result below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mHelper >= 0 && helperEndedLocked()) stopLocked(false);
        if (mHelper < 0) {
            if (auto failure = mStartRecord->failure()) {
                // The stored failure is a copy, so the note goes into this answer only, not into
                // the record.
                failure->message += " (tried once for this run)";
                return *failure;
            }
            if (Conversion started = startLocked(); !started.ok()) {
                mStartRecord->fail(started);
                return started;
            }
        }
        if (auto answer = exchangeLocked(request)) return *answer;
        // No answer means the office was gone before it touched the file, so the same request can
        // be sent to a new one.
        stopLocked(false);
    }
    return failed(ConversionFailure::Ended, "LibreOffice stopped before it could convert the document");
}

std::optional<Conversion> OfficeConverter::exchangeLocked(const std::string& request) {
    // A failed send means the helper was gone before it saw the request.
    if (!sendAll(mSocket, request)) return std::nullopt;
    const auto line = readLine(Clock::now() + mOptions.conversionLimit);
    if (!line) {
        // mSocket is -1 only when readLine saw the helper close the channel; otherwise the
        // deadline passed.
        const bool ended = mSocket < 0;
        stopLocked(false);
        if (ended) return failed(ConversionFailure::Ended, std::string(kEndedDuringConversion));
        return failed(ConversionFailure::Timeout, "The conversion by LibreOffice did not finish within " +
                                                      seconds(mOptions.conversionLimit) +
                                                      "; LibreOffice was ended (the document may be damaged)");
    }
    const auto fields = splitTabs(*line);
    // "ok\t1" marks an encrypted input; any other second field means a plain one.
    if (fields.size() >= 2 && fields[0] == "ok") return Conversion{ConversionFailure::None, fields[1] == "1", {}};
    if (fields.size() >= 3 && fields[0] == "fail") {
        // "gone": the office had stopped before the file was touched, so convert may start it
        // again and resend.
        if (fields[1] == "gone") return std::nullopt;
        const Conversion answer = failed(failureOfKind(fields[1]), fields[2]);
        // Whatever is left of an office that stopped goes now, not at the next document.
        if (answer.failure == ConversionFailure::Ended) stopLocked(false);
        return answer;
    }
    // After a line the helper should not send, its state is unknown, so it is ended as well.
    stopLocked(false);
    return failed(ConversionFailure::Load, "LibreOffice's helper gave an answer that makes no sense: " + *line);
}

}  // namespace tarnwick::office
