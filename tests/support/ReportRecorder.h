#pragma once
// The reports of a run through StartReplace, each copied out as the run
// raises it (FileStatusChanged), as the command line files them, so that a
// test reads them after the run.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "run/ReportEvent.h"
#include "run/WordConnector.h"

namespace tarnwick::testing {

class ReportRecorder : public FileStatusListener {
public:
    explicit ReportRecorder(const WordConnector& connector) : mConnector(connector) {}
    void FileStatusChanged(const std::u16string& vFileName, int32_t vCurFileCount, int vstatus,
                           Entries& vEntries) override {
        EXPECT_EQ(vstatus, 1);
        ReportEvent event =
            ReportEvent::capture(vFileName, mConnector.fileFailed(), mConnector.failureReason(), vEntries);
        event.curFileCount = vCurFileCount;
        reports.push_back(std::move(event));
    }
    std::vector<ReportEvent> reports;

private:
    const WordConnector& mConnector;
};

// The counters of a row (0-based) in a report: all 0 for a row that found nothing.
inline clsCounts countsOf(const ReportEvent& report, size_t row) {
    for (const auto& [at, counts] : report.counts)
        if (at == row) return counts;
    return {};
}

}  // namespace tarnwick::testing
