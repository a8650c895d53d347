#pragma once
// The error log: one line per trapped failure, appended to Errors.Log.
//
// A routine that traps its failures keeps a RoutineLog, moves its step
// number along (10, 20, 30 ...) and, when something fails, calls fail():
//
//   RoutineLog log("ReplaceFile", Origin::ClassModule, "WordConnector", true);
//   try { log.step(10); ...; log.step(20); ... }
//   catch (const std::exception& e) { log.fail(e); return false; }
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick {

enum class Origin { Form, Module, ClassModule };

// Appends text, "- ", the local date and time (short date, long time) and
// CR LF to Errors.Log. Opens and closes the file for every line; a log that
// cannot be written is dropped silently.
void WriteErrorLog(std::string_view text);

// Where Errors.Log is written: the program's folder, or the per-user data
// folder when the program's folder is not writable.
std::filesystem::path errorLogPath();

// The clock whose time WriteErrorLog writes; tests pin it. An empty function
// restores the system clock.
using ErrorLogClock = std::function<std::chrono::system_clock::time_point()>;
void setErrorLogClock(ErrorLogClock clock);

// Pieces 10 and 11 of a log line without the line end: "- ", then the date
// and time of t in the user's locale (ICU short date, a space, the time with
// seconds; the locale of LC_ALL, else LC_TIME, else LANG).
std::string errorLogTimeSuffix(std::chrono::system_clock::time_point t);

class RoutineLog {
public:
    // withTime: the origin suffix carries " at time " (the engine's routines
    // and some of the main window's).
    RoutineLog(std::string routine, Origin origin, std::string owner, bool withTime = false);

    void step(int number) { mStep = number; }
    int currentStep() const { return mStep; }

    // Pieces 1 to 9 of the log line for this failure.
    std::string line(long number, std::string_view description) const;
    // Builds the line and hands it to WriteErrorLog.
    void fail(long number, std::string_view description) const;
    // Takes number and description from the exception (EngineError carries
    // its number; any other failure is logged as number 5 or, for an
    // out-of-memory, 7).
    void fail(const std::exception& e) const;

private:
    std::string mRoutine;
    Origin mOrigin;
    std::string mOwner;
    bool mWithTime;
    int mStep = 0;
};

}  // namespace tarnwick
