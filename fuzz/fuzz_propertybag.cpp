// Feeds random bytes to the named-value bag reader, alone and behind the
// project-file header. A bag that reads must write back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "model/PropertyBag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> in(data, size);
    const auto bag = tarnwick::PropertyBag::fromContents(in);
    if (bag.ok()) {
        const auto again = bag.bag->Contents();
        if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
        for (const auto& p : bag.bag->properties())
            if (bag.bag->ReadProperty(p.name) != &p.value) std::abort();
    } else if (bag.error.describe().empty()) {
        std::abort();
    }
    const auto file = tarnwick::decodeByteArrayFile(in);
    if (file.ok()) {
        if (file.block.size() + tarnwick::kByteArrayHeaderSize > size) std::abort();
        (void)tarnwick::PropertyBag::fromContents(file.block);
    }
    return 0;
}
