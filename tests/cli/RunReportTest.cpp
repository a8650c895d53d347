// The report is written out in pieces as it is made: a report of many
// documents arrives whole and well-formed, yet never stands whole in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/JsonValue.h"
#include "cli/RunReport.h"

namespace tarnwick::cli {
namespace {

// Enough documents, with long enough paths, for the report to run to many
// times the size of one piece.
RunReport manyDocuments(size_t count) {
    // The second entry holds quotes and a non-ASCII letter, so the run's list carries text that
    // needs escaping.
    RunReport report({u"apple", u"\"quoted\" \u00E9"});
    report.totalFiles = static_cast<int32_t>(count);
    report.processedCount = static_cast<int32_t>(count);
    for (size_t i = 0; i < count; ++i) {
        ReportEvent event;
        // Each path is more than 80 characters before its suffix, so 2000 documents take the JSON
        // past 400,000 bytes, far more than the 20,000 bytes allowed for one piece.
        event.path = u"/srv/share/department/" + std::u16string(60, u'x') + u"/document " +
                     std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u".docx";
        // The suffix is the digit i % 10 and then i / 10 + 1 nines. For i = 1999 that is "9" and
        // 200 nines, so the last path ends in "99999", which the first test checks.
        event.path += u'0' + static_cast<char16_t>(i % 10);
        event.path += std::u16string(i / 10 + 1, u'9');  // every path its own
        // i = 0, 7, 14, … fail with a reason. Of the rest, even i get counts for two rows, for
        // example i = 4 gives BodyCount 5 and HeaderCount 1. Odd i have no counts.
        if (i % 7 == 0) {
            event.failed = true;
            event.reason = u"The password is incorrect";
        } else if (i % 2 == 0) {
            clsCounts found;
            found.BodyCount = static_cast<int32_t>(i % 5 + 1);
            found.HeaderCount = 1;
            event.counts = {{0, found}, {1, found}};
        }
        report.add(event);
    }
    return report;
}

// The pieces joined in order, how many there were, and the size of the largest one.
struct Pieces {
    std::string whole;
    size_t count = 0;
    size_t largest = 0;
};

// Takes the writer as a member pointer so one helper serves both writeJson and writeText. Every
// piece handed to the sink must be non-empty.
Pieces collect(const RunReport& report, void (RunReport::*write)(const RunReport::Sink&) const) {
    Pieces pieces;
    (report.*write)([&pieces](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        pieces.whole += piece;
        ++pieces.count;
        pieces.largest = std::max(pieces.largest, piece.size());
    });
    return pieces;
}

TEST(RunReportTest, AJsonReportOfManyDocumentsArrivesInBoundedPiecesAndWhole) {
    const RunReport report = manyDocuments(2000);
    const Pieces pieces = collect(report, &RunReport::writeJson);
    EXPECT_GT(pieces.whole.size(), 400'000u);
    EXPECT_GT(pieces.count, 20u);
    EXPECT_LE(pieces.largest, 20'000u);  // a few kilobytes each, whatever the report's size

    std::string error;
    const auto json = parseJson(pieces.whole, error);
    ASSERT_TRUE(json) << error;
    const JsonValue* documents = json->member("documents");
    ASSERT_NE(documents, nullptr);
    ASSERT_EQ(documents->items.size(), 2000u);
    // The pieces join where they were cut: the last document is intact.
    const JsonValue& last = documents->items.back();
    ASSERT_NE(last.member("path"), nullptr);
    EXPECT_EQ(last.member("path")->text.substr(last.member("path")->text.size() - 5), "99999")
        << last.member("path")->text;
    EXPECT_EQ(json->member("changeCount")->number, report.changeCount());
    EXPECT_EQ(json->member("changedFileCount")->number, report.changedFileCount());
    // Written in pieces or built as one string, the report must be byte for byte the same.
    EXPECT_EQ(pieces.whole, report.json());
}

TEST(RunReportTest, ATextReportOfManyDocumentsArrivesInBoundedPiecesAndEndsWithItsTotals) {
    const RunReport report = manyDocuments(2000);
    const Pieces pieces = collect(report, &RunReport::writeText);
    EXPECT_GT(pieces.count, 10u);
    EXPECT_LE(pieces.largest, 20'000u);
    EXPECT_TRUE(pieces.whole.ends_with(
        "Documents: 2000, processed: 2000, changed: " + std::to_string(report.changedFileCount()) +
        ", occurrences: " + std::to_string(report.changeCount()) + "\n"))
        << pieces.whole.substr(pieces.whole.size() - 200);
    EXPECT_NE(pieces.whole.find("Failed documents:\n"), std::string::npos);
    EXPECT_EQ(pieces.whole, report.text());
}

// Even with no documents, each format arrives as exactly one piece that holds only the totals.
TEST(RunReportTest, AnEmptyReportIsOnePieceWithTheTotals) {
    RunReport report({u"apple"});
    const Pieces text = collect(report, &RunReport::writeText);
    EXPECT_EQ(text.count, 1u);
    EXPECT_EQ(text.whole, "Documents: 0, processed: 0, changed: 0, occurrences: 0\n");
    const Pieces json = collect(report, &RunReport::writeJson);
    EXPECT_EQ(json.count, 1u);
    EXPECT_EQ(json.whole,
              "{\"mode\": \"replace\", \"totalFiles\": 0, \"processedCount\": 0, \"changedFileCount\": 0, "
              "\"changeCount\": 0, \"documents\": []}\n");
}

}  // namespace
}  // namespace tarnwick::cli
