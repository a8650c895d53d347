#pragma once
// The LibreOffice processes of one run: each worker of the run takes a
// converter of its own (its own office process and private profile), so that
// N workers convert N documents at a time. A converter is started when first
// needed and goes back to the pool when its worker ends, for the next worker
// or run to reuse; the offices end with the pool, when its last holder lets go.
//
// The converters of a pool share one start attempt: when the office does not
// start for one, the others fail at once with the same reason.
#include <memory>
#include <mutex>
#include <vector>

#include "office/OfficeConverter.h"

namespace tarnwick::office {

class OfficePool : public std::enable_shared_from_this<OfficePool> {
public:
    explicit OfficePool(OfficeOptions options);
    ~OfficePool();
    OfficePool(const OfficePool&) = delete;
    OfficePool& operator=(const OfficePool&) = delete;

    // The pool of the run: every caller holding one with the same options
    // shares it (the workers of a parallel run).
    static std::shared_ptr<OfficePool> shared(const OfficeOptions& options);

    // A converter that no other holder uses, until the returned handle is let
    // go; an idle one when there is one, else a new one.
    std::shared_ptr<OfficeConverter> take();

    // How many converters the pool has made (tests, benchmarks).
    size_t size() const;
    const OfficeOptions& options() const { return mOptions; }

private:
    void giveBack(OfficeConverter* converter);

    OfficeOptions mOptions;
    std::shared_ptr<OfficeStartRecord> mStartRecord;
    mutable std::mutex mMutex;
    std::vector<std::unique_ptr<OfficeConverter>> mConverters;
    std::vector<OfficeConverter*> mIdle;
};

}  // namespace tarnwick::office
