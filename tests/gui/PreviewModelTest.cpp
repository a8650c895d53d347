// The preview's tree turned into the engine's approval, without a run: what
// is ticked, what is left out, and what the tree does not show.
#include <gtest/gtest.h>

#include "gui/results/PreviewModel.h"
#include "gui/results/PreviewPanel.h"
#include "run/ReportEvent.h"

namespace tarnwick::gui::testing {
namespace {

ReplacementRecord record(uint32_t row, uint32_t n, std::u16string found) {
    ReplacementRecord r;
    r.row = row;
    r.n = n;
    r.before = u"a ";
    r.found = std::move(found);
    r.replacement = u"X";
    r.after = u" b";
    return r;
}

DocumentRecords records(std::vector<ReplacementRecord> listed, std::string sha256, int64_t omitted = 0) {
    DocumentRecords d;
    d.listed = std::move(listed);
    d.sha256 = std::move(sha256);
    d.omitted = omitted;
    return d;
}

TEST(PreviewModel, TheApprovalHoldsEveryPreviewedDocumentWithItsTicks) {
    PreviewModel model(true);
    model.addDocument(u"/d/partly", records({record(0, 1, u"one"), record(0, 2, u"two")}, "aa"));
    model.addDocument(u"/d/none", records({record(0, 1, u"one")}, "bb"));
    model.addDocument(u"/d/nothing-found", records({}, "cc"));
    // A second report of a document changes nothing.
    model.addDocument(u"/d/partly", records({record(0, 1, u"other")}, "dd"));

    ASSERT_EQ(model.rowCount(), 2);  // the document without replacements has no line
    model.setData(model.index(1, 0, model.index(0, 0)), Qt::Unchecked, Qt::CheckStateRole);
    model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.tickedCount(), 1);
    EXPECT_EQ(model.lineCount(), 3);

    const auto approval = model.approval();
    const ApprovedDocument* partly = approval->find(u"/d/partly");
    ASSERT_NE(partly, nullptr);
    EXPECT_EQ(partly->sha256, "aa");
    EXPECT_EQ(verdictOn(*partly, record(0, 1, u"one")), Verdict::Make);
    EXPECT_EQ(verdictOn(*partly, record(0, 2, u"two")), Verdict::Leave);
    EXPECT_EQ(verdictOn(*partly, record(0, 3, u"three")), Verdict::NotPreviewed);
    // Unticked as a whole: left out, not opened.
    EXPECT_EQ(approval->find(u"/d/none"), nullptr);
    EXPECT_TRUE(approval->leftOut(u"/d/none"));
    // Nothing to tick, yet previewed: processed, and refused when its bytes changed.
    const ApprovedDocument* nothing = approval->find(u"/d/nothing-found");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->sha256, "cc");
    EXPECT_TRUE(nothing->entries.empty());
    EXPECT_EQ(approval->find(u"/d/elsewhere"), nullptr);
    EXPECT_FALSE(approval->leftOut(u"/d/elsewhere"));
}

TEST(PreviewModel, ReplacementsBeyondTheListedOnesAreShownAsNotTickable) {
    PreviewModel model(true);
    model.setTexts({}, {}, QStringLiteral("%d more"));
    model.addDocument(u"/d/long", records({record(0, 1, u"one")}, "aa", 250));

    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("1 / 1 (+250)"));
    EXPECT_EQ(model.index(0, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("250 more"));
    EXPECT_EQ(model.lineCount(), 1);
}

// The page of an approved run lists only what the run did not make, and a
// document the run could not process not at all.
TEST(PreviewPanel, TheNotPreviewedPageListsOnlyWhatWasNotMade) {
    PreviewPanel page(PreviewPanel::Use::NotPreviewed);
    ReplacementRecord notMade = record(1, 1, u"later");
    notMade.notPreviewed = true;
    ReportEvent made;
    made.path = u"/d/made";
    made.records = records({record(0, 1, u"one")}, "aa");
    ReportEvent mixed;
    mixed.path = u"/d/mixed";
    mixed.records = records({record(0, 1, u"one"), notMade}, "bb");
    ReportEvent failed = mixed;
    failed.path = u"/d/failed";
    failed.failed = true;

    for (const ReportEvent* event : {&made, &mixed, &failed}) page.add(*event);

    PreviewModel& model = page.model();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(PreviewModel::kPathRole).toString(), QStringLiteral("/d/mixed"));
    ASSERT_EQ(model.rowCount(model.index(0, 0)), 1);
    EXPECT_EQ(model.index(0, 0, model.index(0, 0)).data().toString(),
              QStringLiteral("\u2026a [later \u2192 X] b\u2026"));
    EXPECT_FALSE(model.flags(model.index(0, 0, model.index(0, 0))) & Qt::ItemIsUserCheckable);
}

}  // namespace
}  // namespace tarnwick::gui::testing
