// An encrypted document is a compound file; a damaged one makes libgsf warn
// through GLib. The document fails as damaged, and what libgsf had to say
// goes to the error log instead of standard error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/Paths.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"

namespace tarnwick::word::test {
namespace {

using tarnwick::testing::readFile;
using tarnwick::testing::TempFolder;

TEST(DamagedCompoundFile, FailsAndLibraryWarningsGoToTheErrorLogOnly) {
    TempFolder dir{TempFolder::ProgramFolder};
    const std::string bytes =
        readFile(std::filesystem::path(TARNWICK_FIXTURES_DIR) / "package" / "damaged-compound-file.docx");
    ASSERT_FALSE(bytes.empty());
    const auto path = dir.write("secret.docx", bytes);

    ::testing::internal::CaptureStderr();
    EXPECT_THROW(Document(path, u"", u""), EngineError);
    const std::string stderrText = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(stderrText, "");
    EXPECT_NE(readFile(dir / "Errors.Log").find("libgsf:msole warning: "), std::string::npos);
    EXPECT_EQ(readFile(path), bytes);
}

}  // namespace
}  // namespace tarnwick::word::test
