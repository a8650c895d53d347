// An .xls list is read by a reader process of its own. Starting it must not
// depend on what the other threads of the program hold at that moment (a
// lock in malloc, the error log, the dynamic loader): eight threads that
// allocate and log all the while, and every one of many imports still reads
// the list right, without a hang.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ListTestSupport.h"
#include "lists/Exportlist.h"
#include "lists/ImportList.h"
#include "support/RecordingMessages.h"

namespace tarnwick {
namespace {

using testing::Row;

class XlsImportThreadsTest : public testing::ListFolderTest {
protected:
    testing::RecordingMessages mMessages;
};

TEST_F(XlsImportThreadsTest, ImportsRightWhileOtherThreadsAllocateAndLog) {
    constexpr int kImports = 200;
    constexpr int kBusyThreads = 8;
    // Logical cells, corrected from the workbook's records after the reader
    // process. (No text that runs over several records: FreeXL reads memory
    // it never wrote on those and then now and then finds no worksheet,
    // in whatever process it runs.)
    const std::vector<Row> rows{{"find", "replace", "Normal Search", "1010101010101"},
                                {std::string(2000, 'x') + "\xC3\xA9", "", "Sound Like", "0101010101010"},
                                {"caf\xC3\xA9", "\xE2\x98\x83", "Normal Search", "0000000000001"}};
    Entries items;
    for (const auto& r : rows) testing::addRow(items, r);
    const auto path = mWork / "list.xls";
    ASSERT_EQ(Exportlist(path, items, mMessages), ExportOutcome::Written);

    std::atomic<bool> stop{false};
    std::atomic<long> busyRounds{0};
    std::vector<std::thread> busy;
    for (int t = 0; t < kBusyThreads; ++t) {
        busy.emplace_back([&stop, &busyRounds, t] {
            for (long round = 0; !stop.load(std::memory_order_relaxed); ++round) {
                std::vector<std::string> held;
                for (int k = 0; k < 64; ++k)
                    held.emplace_back(static_cast<size_t>(16 + (round * 37 + k * t) % 4000), 'a');
                WriteErrorLog("busy thread " + std::to_string(t) + " round " + std::to_string(round) + " ");
                busyRounds.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    int right = 0;
    for (int i = 0; i < kImports; ++i) {
        Entries back;
        const ImportOutcome outcome = ImportList(path, back, false, mMessages);
        EXPECT_EQ(outcome, ImportOutcome::Imported) << "import " << i;
        if (outcome == ImportOutcome::Imported && testing::rowsOf(back) == rows) ++right;
    }
    stop = true;
    for (auto& t : busy) t.join();
    EXPECT_EQ(right, kImports);
    // The imports logged nothing between the busy threads' lines.
    const std::string log = errorLog();
    for (size_t start = 0, end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_EQ(log.compare(start, 12, "busy thread "), 0) << log.substr(start, end - start);
    EXPECT_TRUE(mMessages.numbers().empty());
    EXPECT_GT(busyRounds.load(), kBusyThreads) << "the other threads did not run alongside";
}

}  // namespace
}  // namespace tarnwick
