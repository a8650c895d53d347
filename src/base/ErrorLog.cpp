#include "base/ErrorLog.h"

#include <fcntl.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>

#include "base/IcuI18n.h"
#include "base/NumberedError.h"
#include "base/Paths.h"

namespace tarnwick {
namespace {

std::mutex gLogMutex;
ErrorLogClock gClock;

// The locale whose date and time formats the user has chosen. POSIX names
// ("de_DE.UTF-8@euro") lose their encoding and modifier; "C" and "POSIX"
// map to ICU's own POSIX locale.
icu::Locale userTimeLocale() {
    const char* name = nullptr;
    for (const char* var : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) {
            name = v;
            break;
        }
    }
    std::string id = name ? name : "";
    id = id.substr(0, id.find_first_of(".@"));
    if (id.empty() || id == "C" || id == "POSIX") return icu::Locale("en_US_POSIX");
    return icu::Locale(id.c_str());
}

// A date or a time (the other style UDAT_NONE) as the locale writes it;
// empty when ICU's formats cannot be loaded.
std::string format(UDateFormatStyle dateStyle, UDateFormatStyle timeStyle, UDate when, const icu::Locale& locale) {
    const IcuI18nLibrary& library = icuI18nLibrary();
    if (!library.loaded) return {};
    const IcuI18nFunctions& icu = library.functions;
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* fmt = icu.udat_open(timeStyle, dateStyle, locale.getName(), nullptr, -1, nullptr, -1, &status);
    if (U_FAILURE(status) || !fmt) return {};
    UChar text[256];
    const int32_t length = icu.udat_format(fmt, when, text, static_cast<int32_t>(std::size(text)), nullptr, &status);
    icu.udat_close(fmt);
    if (U_FAILURE(status)) return {};
    icu::UnicodeString out(text, length);
    // Some locales separate the day period with narrow or no-break spaces;
    // the log is plain text, so they become ordinary blanks.
    out.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x202F)), icu::UnicodeString(u' '));
    out.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x00A0)), icu::UnicodeString(u' '));
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

bool appendTo(const std::filesystem::path& file, const std::string& line) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

const char* originText(Origin origin) {
    switch (origin) {
        case Origin::Form:
            return " of Form ";
        case Origin::Module:
            return " of Module ";
        case Origin::ClassModule:
            return " of Class Module ";
    }
    return " of Module ";
}

}  // namespace

std::filesystem::path errorLogPath() {
    return writableProgramFolder() / "Errors.Log";
}

void setErrorLogClock(ErrorLogClock clock) {
    std::lock_guard lock(gLogMutex);
    gClock = std::move(clock);
}

std::string errorLogTimeSuffix(std::chrono::system_clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    const auto when = static_cast<UDate>(ms);
    const icu::Locale locale = userTimeLocale();
    // The general date form: short date, a space, the long (seconds) time.
    return "- " + format(UDAT_SHORT, UDAT_NONE, when, locale) + " " + format(UDAT_NONE, UDAT_MEDIUM, when, locale);
}

void WriteErrorLog(std::string_view text) {
    try {
        std::lock_guard lock(gLogMutex);
        const auto now = gClock ? gClock() : std::chrono::system_clock::now();
        std::string line(text);
        // One failure is one line, whatever the description holds.
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';
        line += errorLogTimeSuffix(now);
        line += "\r\n";
        const auto primary = errorLogPath();
        if (appendTo(primary, line)) return;
        const auto fallback = userDataFolder() / "Errors.Log";
        if (fallback != primary) appendTo(fallback, line);
    } catch (...) {
        // A log that cannot be written is dropped; the caller goes on.
    }
}

RoutineLog::RoutineLog(std::string routine, Origin origin, std::string owner, bool withTime)
    : mRoutine(std::move(routine)), mOrigin(origin), mOwner(std::move(owner)), mWithTime(withTime) {}

std::string RoutineLog::line(long number, std::string_view description) const {
    std::string s = "Error ";
    s += std::to_string(number);
    s += " (";
    s += description;
    s += ") in procedure ";
    s += mRoutine;
    s += " at Line No. ";
    s += std::to_string(mStep);
    s += originText(mOrigin);
    s += mOwner;
    if (mWithTime) s += " at time ";
    return s;
}

void RoutineLog::fail(long number, std::string_view description) const {
    try {
        WriteErrorLog(line(number, description));
    } catch (...) {
    }
}

void RoutineLog::fail(const std::exception& e) const {
    if (const auto* engine = dynamic_cast<const NumberedError*>(&e)) {
        fail(engine->number(), engine->what());
    } else if (dynamic_cast<const std::bad_alloc*>(&e)) {
        fail(7, "Out of memory");
    } else {
        fail(5, e.what());
    }
}

}  // namespace tarnwick
