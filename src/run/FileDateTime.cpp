/*
 * Reads a file's birth, access and modification times with statx and writes back its access and
 * modification times with utimensat, both following symbolic links. Each routine reports its steps
 * to a module log, turns a failed system call into a std::system_error and passes it to log.fail,
 * so neither throws to its caller. A failed read returns FileTimes whose times stay marked
 * invalid, and SetFileDateTime writes only the times marked valid.
 */
#include "run/FileDateTime.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/ErrorLog.h"
#include "run/FileSelection.h"

namespace tarnwick {

namespace {
RoutineLog moduleLog(const char* routine) {
    return RoutineLog(routine, Origin::Module, "modFileDateTime");
}

// errno is read here, so this must be called right after the failing call, before anything else
// can change errno.
[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}
}  // namespace

FileTimes GetFileDateTime(const std::u16string& vFileName) {
    FileTimes times;
    auto log = moduleLog("GetFileDateTime");
    try {
        log.step(10);
        const std::string path = toPath(vFileName).native();
        struct statx sx {};
        if (statx(AT_FDCWD, path.c_str(), 0, STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx) != 0) throwErrno("statx");
        log.step(20);
        auto take = [](FileTime& t, const struct statx_timestamp& ts) {
            t.time.tv_sec = ts.tv_sec;
            t.time.tv_nsec = ts.tv_nsec;
            t.valid = true;
        };
        // File systems that keep no birth time leave STATX_BTIME out of stx_mask, and Created then
        // stays invalid.
        if (sx.stx_mask & STATX_BTIME) take(times.Created, sx.stx_btime);
        if (sx.stx_mask & STATX_ATIME) take(times.LastAccessed, sx.stx_atime);
        if (sx.stx_mask & STATX_MTIME) take(times.LastWritten, sx.stx_mtime);
    } catch (const std::exception& e) {
        log.fail(e);
    }
    return times;
}

void SetFileDateTime(const std::u16string& vFileName, const FileTimes& vTimes) {
    auto log = moduleLog("SetFileDateTime");
    try {
        log.step(10);
        // With neither time valid, the file is not touched at all and no error is logged.
        if (!vTimes.LastAccessed.valid && !vTimes.LastWritten.valid) return;
        timespec both[2];
        // UTIME_OMIT in tv_nsec makes utimensat leave that time as it is: with only LastWritten
        // valid, the access time stays unchanged.
        both[0] = vTimes.LastAccessed.valid ? vTimes.LastAccessed.time : timespec{0, UTIME_OMIT};
        both[1] = vTimes.LastWritten.valid ? vTimes.LastWritten.time : timespec{0, UTIME_OMIT};
        log.step(20);
        const std::string path = toPath(vFileName).native();
        if (utimensat(AT_FDCWD, path.c_str(), both, 0) != 0) throwErrno("utimensat");
    } catch (const std::exception& e) {
        log.fail(e);
    }
}

}  // namespace tarnwick
