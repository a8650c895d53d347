#pragma once
// The progress display: one line on standard error, rewritten in place, only
// when standard error is a terminal.
#include <cstdint>
#include <mutex>
#include <string>

namespace tarnwick::cli {

class Progress {
public:
    explicit Progress(bool wanted);
    void update(int32_t done, int32_t total, const std::u16string& path);
    void finish();

private:
    bool mEnabled;
    bool mShown = false;
    std::mutex mMutex;
};

}  // namespace tarnwick::cli
