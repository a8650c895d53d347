#pragma once
// File times kept across the processing of a document: read before it is
// opened, written back after it is closed. Linux keeps access and
// modification times to the nanosecond and lets both be set; the birth time
// can be read but never set, so it is carried only for completeness.
#include <ctime>
#include <string>

namespace tarnwick {

struct FileTime {
    bool valid = false;  // false: could not be read, and is never written back
    timespec time{};
};

struct FileTimes {
    FileTime Created;
    FileTime LastAccessed;
    FileTime LastWritten;
};

FileTimes GetFileDateTime(const std::u16string& vFileName);
// Writes back the access and modification times that were read; a time that
// was not read is left as the file has it.
void SetFileDateTime(const std::u16string& vFileName, const FileTimes& vTimes);

}  // namespace tarnwick
