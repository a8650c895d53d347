// Zip bombs under the per-part bound: the decompressed bytes of a document
// and of all open documents together are bounded, and given back on close.
#include <gtest/gtest.h>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Application.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/InflateBudget.h"

namespace tarnwick::word::test {
namespace {

using testing::docxParts;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

// Lowered bounds for the test's duration, so that the bombs stay small.
class LoweredLimits {
public:
    LoweredLimits(uint64_t perDocument, uint64_t perProcess) { setInflateLimits(perDocument, perProcess); }
    ~LoweredLimits() { setInflateLimits(kMaxInflatedPerDocument, kMaxInflatedPerProcess); }
};

// A valid document whose main part inflates to about `size` bytes (blanks deflate to almost nothing).
std::string bombOf(size_t size) {
    return zipOf(docxParts("<w:p><w:r><w:t>x</w:t></w:r></w:p>" + std::string(size, ' ')));
}

std::string openError(Documents& documents, const std::filesystem::path& p) {
    try {
        documents.Open(p.u16string());
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

TEST(InflateBudget, ADocumentBeyondItsShareFails) {
    LoweredLimits limits(256 << 10, 4 << 20);
    TempFolder dir;
    writeFile(dir / "bomb.docx", bombOf(1 << 20));
    ASSERT_LT(readFile(dir / "bomb.docx").size(), 8u << 10);
    Application app;
    std::string error = openError(app.Documents(), dir / "bomb.docx");
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(inflatedBytesInHand(), 0u);
}

TEST(InflateBudget, DocumentsInHandShareOneBudgetGivenBackOnClose) {
    LoweredLimits limits(1 << 20, (1 << 20) + (512 << 10));
    TempFolder dir;
    writeFile(dir / "a.docx", bombOf(900 << 10));
    writeFile(dir / "b.docx", bombOf(900 << 10));
    Application app;
    Document& a = app.Documents().Open((dir / "a.docx").u16string());
    EXPECT_GT(inflatedBytesInHand(), 900u << 10);
    // The second would pass the shared budget: it fails at once instead of waiting.
    std::string error = openError(app.Documents(), dir / "b.docx");
    EXPECT_NE(error.find("fewer jobs"), std::string::npos) << error;
    app.Documents().Close(a);
    EXPECT_EQ(inflatedBytesInHand(), 0u);
    EXPECT_EQ(openError(app.Documents(), dir / "b.docx"), "");
    app.Documents().Close();
    EXPECT_EQ(inflatedBytesInHand(), 0u);
}

}  // namespace
}  // namespace tarnwick::word::test
