#include "run/OwnerFiles.h"

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

struct OwnerCase {
    const char* marker;  // nullptr: none
    bool heldOpen;
};

class OwnerFilesTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(OwnerFilesTest, MarkerBesideTheDocumentMeansHeldOpen) {
    TempFolder dir;
    dir.write("quarterly report.docx", "x");
    if (GetParam().marker) dir.write(GetParam().marker, "owner");
    EXPECT_EQ(isHeldOpenElsewhere(dir.u16("quarterly report.docx")), GetParam().heldOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Markers, OwnerFilesTest,
    ::testing::Values(OwnerCase{nullptr, false}, OwnerCase{"~$quarterly report.docx", true},
                      OwnerCase{"~$uarterly report.docx", true}, OwnerCase{"~$arterly report.docx", true},
                      OwnerCase{"~$rterly report.docx", false}, OwnerCase{".~lock.quarterly report.docx#", true},
                      OwnerCase{".~lock.quarterly report.docx", false}, OwnerCase{"~$other.docx", false},
                      OwnerCase{"sub/~$quarterly report.docx", false}));

}  // namespace
}  // namespace tarnwick
