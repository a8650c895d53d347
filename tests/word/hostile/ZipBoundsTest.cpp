// Crafted zips whose offsets and sizes wrap unchecked sums or overrun their
// records: each fails as damaged, never reads outside the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "word/EngineError.h"
#include "word/package/Package.h"

namespace tarnwick::word::test {
namespace {

// Checks that crafted or damaged zip packages fail with a "damaged" error and do not open. fixture
// reads a file from the package fixtures folder. A missing file yields an empty string, which the
// tests reject. failureOf opens the bytes with Package::fromBytes and then asks every part for its
// bytes, so faults in the compressed data surface too. It returns the first error's message, or ""
// when everything reads. One test pairs named fixtures with a phrase each; the other requires
// every .docx in the folder to fail.
std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TARNWICK_FIXTURES_DIR) / "package" / name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

// Opens the package and inflates every part; the first failure's description.
std::string failureOf(const std::string& bytes) {
    try {
        auto package = Package::fromBytes(bytes);
        // Calling bytes() forces each part to inflate; the result is discarded with (void).
        for (const std::string& name : package->partNames()) (void)package->part(name)->bytes();
    } catch (const EngineError& e) {
        return e.what();
    }
    return "";
}

// A fixture file name and a phrase its error message must contain besides "damaged".
struct CraftedCase {
    const char* file;
    const char* mentions;
};

TEST(ZipBounds, CraftedOffsetsAndSizesFailAsDamaged) {
    const CraftedCase cases[] = {
        {"zip64-locator-offset-wraps.docx", "zip64 directory locator points outside the file"},
        {"zip64-directory-offset-wraps.docx", "directory lies outside the file"},
        {"local-header-offset-wraps.docx", "local header of word/document.xml lies outside the file"},
        {"compressed-size-wraps.docx", "runs past the end of the file"},
        {"zip64-extra-overruns.docx", "lacks its size information"},
        {"local-header-lengths-overrun.docx", "runs past the end of the file"},
        {"deflate-data-truncated.docx", "cannot be decompressed"},
        {"deflate-larger-than-declared.docx", "cannot be decompressed"},
        {"zip64-sizes-sum-wraps.docx", "its parts would inflate beyond"},
    };
    // ASSERT on empty bytes stops the whole test, so a missing fixture is not misread as a parse
    // failure.
    for (const CraftedCase& c : cases) {
        std::string bytes = fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        std::string error = failureOf(bytes);
        EXPECT_NE(error.find("damaged"), std::string::npos) << c.file << ": " << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.file << ": " << error;
    }
}

TEST(ZipBounds, EveryFixtureFailsCleanly) {
    // New seeds dropped into the folder are held to the same rule.
    for (const auto& f :
         std::filesystem::directory_iterator(std::filesystem::path(TARNWICK_FIXTURES_DIR) / "package")) {
        // Only .docx files count. Every one must give a non-empty failure, so a well-formed
        // package placed in this folder would fail the test.
        if (f.path().extension() != ".docx") continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        EXPECT_NE(failureOf(ss.str()), "") << f.path().filename();
    }
}

}  // namespace
}  // namespace tarnwick::word::test
