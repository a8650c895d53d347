#include "office/OfficePool.h"

#include <algorithm>

namespace tarnwick::office {

OfficePool::OfficePool(OfficeOptions options)
    : mOptions(std::move(options)), mStartRecord(std::make_shared<OfficeStartRecord>()) {}

OfficePool::~OfficePool() = default;

std::shared_ptr<OfficePool> OfficePool::shared(const OfficeOptions& options) {
    static std::mutex registryMutex;
    static std::weak_ptr<OfficePool> current;
    std::lock_guard lock(registryMutex);
    if (auto existing = current.lock(); existing && existing->options() == options) return existing;
    auto made = std::make_shared<OfficePool>(options);
    current = made;
    return made;
}

std::shared_ptr<OfficeConverter> OfficePool::take() {
    OfficeConverter* converter = nullptr;
    {
        std::lock_guard lock(mMutex);
        if (!mIdle.empty()) {
            converter = mIdle.back();
            mIdle.pop_back();
        } else {
            mConverters.push_back(std::make_unique<OfficeConverter>(mOptions, mStartRecord));
            converter = mConverters.back().get();
        }
    }
    // The handle keeps the pool alive: the converter goes back to it, never to a pool that is gone.
    return std::shared_ptr<OfficeConverter>(converter,
                                            [pool = shared_from_this()](OfficeConverter* c) { pool->giveBack(c); });
}

void OfficePool::giveBack(OfficeConverter* converter) {
    std::lock_guard lock(mMutex);
    mIdle.push_back(converter);
}

size_t OfficePool::size() const {
    std::lock_guard lock(mMutex);
    return mConverters.size();
}

}  // namespace tarnwick::office
