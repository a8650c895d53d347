#include "base/GsfSupport.h"

#include <dlfcn.h>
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
    ASSERT_NE(ensureGsfReady(), nullptr) << gsfLibrary().error;
    // The GLib that libgsf brought in, the one whose handlers were set.
    void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(glib, nullptr);
    auto log = reinterpret_cast<decltype(&g_log)>(dlsym(glib, "g_log"));
    ASSERT_NE(log, nullptr);
    ::testing::internal::CaptureStderr();
    log("libgsf", G_LOG_LEVEL_WARNING, "Failed to read the directory of a damaged file");
    log("GLib-GObject", G_LOG_LEVEL_CRITICAL, "g_object_unref: assertion failed");
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    dlclose(glib);
    setProgramFolder({});
    EXPECT_EQ(stderrText, "");
    const std::string text = testing::readFile(program / "Errors.Log");
    EXPECT_NE(text.find("libgsf warning: Failed to read the directory of a damaged file - "), std::string::npos)
        << text;
    EXPECT_NE(text.find("GLib-GObject critical: g_object_unref: assertion failed - "), std::string::npos) << text;
}

// A library file that cannot be loaded, or lacks a function, leaves nothing
// callable and a reason that names what to install.
TEST(GsfSupport, AnUnloadableLibrarySaysWhichPackageToInstall) {
    struct Case {
        const char* file;
        const char* reason;
    };
    for (const Case& c : {Case{"libgsf-1.so.0-not-installed", "could not be loaded"},
                          // Loads, but is not libgsf.
                          Case{"libm.so.6", "lacks the function g_log_set_handler"}}) {
        SCOPED_TRACE(c.file);
        const GsfLibrary lib = loadGsfLibrary(c.file);
        EXPECT_FALSE(lib.loaded);
        EXPECT_EQ(lib.functions.gsf_output_memory_new, nullptr);
        EXPECT_NE(lib.error.find(c.file), std::string::npos) << lib.error;
        EXPECT_NE(lib.error.find("Debian package libgsf-1-114"), std::string::npos) << lib.error;
        EXPECT_NE(lib.error.find(c.reason), std::string::npos) << lib.error;
    }
}

}  // namespace
}  // namespace tarnwick
