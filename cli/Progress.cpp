/*
 * Shows a single progress line that each update overwrites with a carriage return and an
 * erase-line escape; finish clears it. Both take one mutex so that threads never interleave their
 * lines.
 */
#include "Progress.h"

#include "base/Utf.h"

namespace tarnwick::cli {

void Progress::update(int32_t done, int32_t total, const std::u16string& path) {
    if (!mEnabled) return;
    std::lock_guard lock(mMutex);
    std::string name = text::toUtf8(path);
    // Keeps the last 57 bytes behind "...", so the shown name is at most 60 bytes: a 100-byte name
    // loses its first 43 bytes.
    if (name.size() > 60) name = "..." + name.substr(name.size() - 57);
    mOut << "\r\033[K[" << done << "/" << total << "] " << name << std::flush;
    mShown = true;
}

void Progress::finish() {
    if (!mEnabled || !mShown) return;
    std::lock_guard lock(mMutex);
    mOut << "\r\033[K" << std::flush;
    mShown = false;
}

}  // namespace tarnwick::cli
