#pragma once
// The progress display: one line, rewritten in place; the caller enables it
// only where the stream is a terminal.
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

namespace tarnwick::cli {

class Progress {
public:
    Progress(std::ostream& out, bool enabled) : mOut(out), mEnabled(enabled) {}
    void update(int32_t done, int32_t total, const std::u16string& path);
    void finish();

private:
    std::ostream& mOut;
    bool mEnabled;
    bool mShown = false;
    std::mutex mMutex;
};

}  // namespace tarnwick::cli
