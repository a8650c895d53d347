#include "Progress.h"

#include <unistd.h>

#include <cstdio>

#include "base/Utf.h"

namespace tarnwick::cli {

Progress::Progress(bool wanted) : mEnabled(wanted && isatty(STDERR_FILENO) == 1) {}

void Progress::update(int32_t done, int32_t total, const std::u16string& path) {
    if (!mEnabled) return;
    std::lock_guard lock(mMutex);
    std::string name = text::toUtf8(path);
    if (name.size() > 60) name = "..." + name.substr(name.size() - 57);
    std::fprintf(stderr, "\r\033[K[%d/%d] %s", done, total, name.c_str());
    std::fflush(stderr);
    mShown = true;
}

void Progress::finish() {
    if (!mEnabled || !mShown) return;
    std::lock_guard lock(mMutex);
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    mShown = false;
}

}  // namespace tarnwick::cli
