#include "base/GsfSupport.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "base/Paths.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::TempFolder;

// What libgsf says about a damaged compound file goes to the error log, not to standard error.
TEST(GsfSupport, LibraryWarningsGoToTheErrorLog) {
    TempFolder program;
    setProgramFolder(program.path());
    ensureGsfReady();
    ::testing::internal::CaptureStderr();
    g_log("libgsf", G_LOG_LEVEL_WARNING, "Failed to read the directory of a damaged file");
    g_log("GLib-GObject", G_LOG_LEVEL_CRITICAL, "g_object_unref: assertion failed");
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    setProgramFolder({});
    EXPECT_EQ(stderrText, "");
    const std::string log = testing::readFile(program / "Errors.Log");
    EXPECT_NE(log.find("libgsf warning: Failed to read the directory of a damaged file - "), std::string::npos) << log;
    EXPECT_NE(log.find("GLib-GObject critical: g_object_unref: assertion failed - "), std::string::npos) << log;
}

}  // namespace
}  // namespace tarnwick
