// The spool of listed replacements gives back each document's records as
// they were kept, whether they stayed in memory or went to its file, and
// however reads and later documents interleave.
#include <gtest/gtest.h>

#include "cli/RecordSpool.h"

namespace tarnwick::cli {
namespace {

std::vector<ReplacementRecord> recordsOf(uint32_t document, uint32_t count) {
    std::vector<ReplacementRecord> records;
    for (uint32_t i = 0; i < count; ++i)
        records.push_back({document, static_cast<uint8_t>(i % 12), i + 1, u"before \u00b6", u"found", u"",
                           u"after \U0001F600" + std::u16string(i, u'x'), i % 2 == 1});
    return records;
}

TEST(RecordSpool, GivesBackEachDocumentsRecordsInMemoryAndBeyondItsBudget) {
    for (const uint64_t budget : {RecordSpool::kMemoryBudget, uint64_t{600}}) {
        SCOPED_TRACE(budget);
        RecordSpool spool(budget);
        std::vector<RecordSpool::Span> spans;
        for (uint32_t d = 0; d < 6; ++d) {
            spans.push_back(spool.append(recordsOf(d, d * 3)));
            // A read between two documents does not disturb the next one's place.
            EXPECT_EQ(spool.read(spans.front()), recordsOf(0, 0));
            EXPECT_EQ(spool.read(spans.back()), recordsOf(d, d * 3));
        }
        EXPECT_EQ(spans.back().inMemory, budget == RecordSpool::kMemoryBudget);
        for (uint32_t d = 0; d < 6; ++d) EXPECT_EQ(spool.read(spans[d]), recordsOf(d, d * 3)) << d;
    }
}

}  // namespace
}  // namespace tarnwick::cli
