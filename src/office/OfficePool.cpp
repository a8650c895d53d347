#include "office/OfficePool.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace tarnwick::office {

namespace {

// The processor the k-th office of a run keeps to; none when this process may
// run on one processor only, or when every processor has an office already.
// A conversion passes back and forth many times between the worker, the
// helper and the office; left to the scheduler, two such chains on two
// processors keep waking each other's processor and leave about a fifth of
// the machine idle, while one chain a processor keeps both busy. The first
// processor depends on the process, so that two runs at once on a larger
// machine do not pile onto the same ones.
std::optional<int> processorForOffice(size_t k) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return std::nullopt;
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
    if (processors.size() < 2 || k >= processors.size()) return std::nullopt;
    return processors[(static_cast<size_t>(::getpid()) + k) % processors.size()];
}

}  // namespace

OfficePool::OfficePool(OfficeOptions options)
    : mOptions(std::move(options)), mStartRecord(std::make_shared<OfficeStartRecord>()) {}

OfficePool::~OfficePool() {
    // Each office takes a moment to close: they are all asked first, then waited for.
    for (const auto& converter : mConverters) converter->askToEnd();
}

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
            // Kept for the converter's life: a converter taken again by another worker keeps its processor.
            if (const auto processor = processorForOffice(mConverters.size() - 1))
                converter->keepOnProcessor(*processor);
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
