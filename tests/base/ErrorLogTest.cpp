/*
 * Tests the error log: RoutineLog and WriteErrorLog lines written to Errors.Log, where the log
 * falls back to when the program folder cannot be written, locale-dependent time suffixes, and the
 * XDG-based user folders from Paths. The ErrorLogTest fixture points the program folder at a
 * temporary folder, pins the log clock to one instant, and undoes both in TearDown, so tests do
 * not leak state into each other. Environment overrides through ScopedEnv fix the locale and the
 * user data home for each test.
 */
#include "base/ErrorLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <new>

#include "base/NumberedError.h"
#include "base/Paths.h"
#include "support/TempFolder.h"

namespace tarnwick {
namespace {

using testing::ScopedEnv;
using testing::TempFolder;

// The times below are UTC; ICU takes its zone once, before any test runs.
const bool kUtc = ::setenv("TZ", "UTC", 1) == 0;

// 2026-01-02 03:04:05 UTC
const auto kPinned = std::chrono::system_clock::time_point(std::chrono::seconds(1767323045));

// Program folder and clock are global settings, so SetUp sets them and TearDown resets both to
// their defaults whether the test passed or failed.
class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(kUtc);
        setProgramFolder(mProgram.path());
        setErrorLogClock([] { return kPinned; });
    }
    void TearDown() override {
        setProgramFolder({});
        setErrorLogClock({});
    }
    // Reads the log from the program folder, the primary location.
    std::string log() const { return testing::readFile(mProgram / "Errors.Log"); }

    TempFolder mProgram;
    ScopedEnv mLocale{"LC_ALL", "C.UTF-8"};
    // Members are built in declaration order, so mData must come before mDataHome, which reads
    // mData.path() in its initializer.
    TempFolder mData;
    ScopedEnv mDataHome{"XDG_DATA_HOME", mData.path().c_str()};
};

struct LineCase {
    const char* name;
    const char* routine;
    Origin origin;
    const char* owner;
    bool withTime;
    int step;
    long number;
    const char* description;
    // Every expected line ends with the same time suffix and CRLF, which the test appends.
    const char* expected;  // without the time suffix
};

class ErrorLogLine : public ErrorLogTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ErrorLogLine, IsWrittenExactly) {
    const LineCase& c = GetParam();
    // The last value passed to step is the one reported as "Line No.".
    RoutineLog log(c.routine, c.origin, c.owner, c.withTime);
    log.step(10);
    // step(10) before c.step shows that a later step replaces an earlier one.
    log.step(c.step);
    log.fail(c.number, c.description);
    // With withTime, the body ends in " at time " before the suffix; without it, the owner name
    // runs directly into "- ".
    EXPECT_EQ(this->log(), std::string(c.expected) + "- 1/2/26 3:04:05 AM\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Suffixes, ErrorLogLine,
    ::testing::Values(
        LineCase{"engine_with_time", "ReplaceFile", Origin::ClassModule, "WordConnector", true, 120, 91,
                 "Object variable or With block variable not set",
                 "Error 91 (Object variable or With block variable not set) in procedure ReplaceFile at Line No. 120 "
                 "of Class Module WordConnector at time "},
        LineCase{"module_plain", "Main", Origin::Module, "modTarnwick", false, 20, 5, "Invalid procedure call",
                 "Error 5 (Invalid procedure call) in procedure Main at Line No. 20 of Module modTarnwick"},
        LineCase{"form_plain", "LoadProject", Origin::Form, "frmMain", false, 70, -2147024894, "File not found",
                 "Error -2147024894 (File not found) in procedure LoadProject at Line No. 70 of Form frmMain"},
        LineCase{"form_with_time", "cmdStartReplacing_Click", Origin::Form, "frmMain", true, 16, 13, "Type mismatch",
                 "Error 13 (Type mismatch) in procedure cmdStartReplacing_Click at Line No. 16 of Form frmMain "
                 "at time "},
        LineCase{"newline_in_description", "Add", Origin::ClassModule, "Entries", false, 10, 457, "two\r\nlines",
                 "Error 457 (two  lines) in procedure Add at Line No. 10 of Class Module Entries"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorLogTest, FirstFailureCreatesTheLogAndLaterOnesAppend) {
    // The log does not exist before the first failure; fail creates it, and the second RoutineLog
    // appends to it rather than truncating.
    ASSERT_FALSE(std::filesystem::exists(mProgram / "Errors.Log"));
    RoutineLog a("Main", Origin::Module, "modTarnwick");
    a.fail(1, "one");
    RoutineLog b("Main", Origin::Module, "modTarnwick");
    b.fail(2, "two");
    EXPECT_EQ(log(),
              "Error 1 (one) in procedure Main at Line No. 0 of Module modTarnwick- 1/2/26 3:04:05 AM\r\n"
              "Error 2 (two) in procedure Main at Line No. 0 of Module modTarnwick- 1/2/26 3:04:05 AM\r\n");
}

TEST_F(ErrorLogTest, ExceptionsGiveTheirNumbers) {
    RoutineLog log("ReplaceFile", Origin::ClassModule, "WordConnector", true);
    log.step(30);
    // The number an engine error carries when a document cannot be opened.
    log.fail(NumberedError(-2146823683, "The document could not be opened"));
    // A plain std::exception is logged as error 5 with its what() text.
    log.fail(std::runtime_error("plain failure"));
    // std::bad_alloc is logged as error 7 with "Out of memory".
    log.fail(std::bad_alloc());
    const std::string text = this->log();
    EXPECT_NE(text.find("Error -2146823683 (The document could not be opened) in procedure ReplaceFile at Line No. 30"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Error 5 (plain failure) in procedure"), std::string::npos) << text;
    EXPECT_NE(text.find("Error 7 (Out of memory) in procedure"), std::string::npos) << text;
}

TEST_F(ErrorLogTest, UnwritableProgramFolderFallsBackToUserData) {
    // Root may write anywhere, so the program folder is made unusable by
    // not existing rather than by its permission bits.
    setProgramFolder(mProgram / "not-there");
    // WriteErrorLog appends the pinned time suffix and CRLF to the given text.
    WriteErrorLog("fallback");
    // The fallback is a tarnwick folder under XDG_DATA_HOME.
    EXPECT_EQ(testing::readFile(mData / "tarnwick" / "Errors.Log"), "fallback- 1/2/26 3:04:05 AM\r\n");
    // The fallback does not create the missing program folder.
    EXPECT_FALSE(std::filesystem::exists(mProgram / "not-there"));
}

TEST_F(ErrorLogTest, ReadOnlyLogFileFallsBackToUserData) {
    testing::writeFile(mProgram / "Errors.Log", "");
    std::filesystem::remove(mProgram / "Errors.Log");
    // A directory at the log's path makes the open fail for any user, which forces the fallback.
    std::filesystem::create_directory(mProgram / "Errors.Log");  // cannot be opened as a file, even by root
    WriteErrorLog("moved");
    EXPECT_EQ(testing::readFile(mData / "tarnwick" / "Errors.Log"), "moved- 1/2/26 3:04:05 AM\r\n");
}

TEST_F(ErrorLogTest, NowhereToWriteIsSilent) {
    setProgramFolder(mProgram / "not-there");
    testing::writeFile(mData / "file", "x");
    // A ScopedEnv inside the test overrides the fixture's XDG_DATA_HOME until the test ends.
    ScopedEnv dataHome("XDG_DATA_HOME", (mData / "file").c_str());  // a folder below a file cannot exist
    EXPECT_NO_THROW(WriteErrorLog("lost"));
    // RoutineLog::fail also swallows the failure to write anywhere.
    EXPECT_NO_THROW(RoutineLog("Main", Origin::Module, "modTarnwick").fail(1, "lost"));
    EXPECT_FALSE(std::filesystem::exists(mProgram / "not-there"));
}

struct LocaleCase {
    const char* locale;
    const char* expected;
};

// Not part of the fixture: errorLogTimeSuffix only formats a given time, so it needs no program
// folder or clock.
class ErrorLogLocale : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ErrorLogLocale, DateAndTimeFollowTheUserLocale) {
    ScopedEnv all("LC_ALL", GetParam().locale);
    // The date order, the year's width, 12- or 24-hour time and the separators all come from the
    // locale in effect.
    EXPECT_EQ(errorLogTimeSuffix(kPinned), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, ErrorLogLocale,
                         ::testing::Values(LocaleCase{"C", "- 1/2/26 3:04:05 AM"},
                                           LocaleCase{"en_US.UTF-8", "- 1/2/26 3:04:05 AM"},
                                           LocaleCase{"de_DE.UTF-8", "- 02.01.26 03:04:05"},
                                           LocaleCase{"en_GB.UTF-8", "- 02/01/2026 03:04:05"}));

TEST(ErrorLogLocaleOrder, LcAllOverridesLcTimeOverridesLang) {
    // LC_ALL is unset so that LC_TIME and LANG can take effect.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "en_US.UTF-8");
    {
        ScopedEnv time("LC_TIME", "de_DE.UTF-8");
        EXPECT_EQ(errorLogTimeSuffix(kPinned), "- 02.01.26 03:04:05");
    }
    // With LC_TIME unset as well, LANG decides.
    ScopedEnv time("LC_TIME", nullptr);
    EXPECT_EQ(errorLogTimeSuffix(kPinned), "- 1/2/26 3:04:05 AM");
}

class PathsTest : public ::testing::Test {
protected:
    TempFolder mHome;
    // HOME points at an empty temporary folder, so the default XDG locations under it start out
    // missing.
    ScopedEnv mHomeEnv{"HOME", mHome.path().c_str()};
};

TEST_F(PathsTest, DataAndConfigFoldersFollowXdg) {
    {
        ScopedEnv data("XDG_DATA_HOME", nullptr);
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(userDataFolder(), mHome / ".local/share/tarnwick");
        EXPECT_EQ(userConfigFolder(), mHome / ".config/tarnwick");
        // Asking for the folders also creates them.
        EXPECT_TRUE(std::filesystem::is_directory(mHome / ".local/share/tarnwick"));
        struct stat st {};
        ASSERT_EQ(::stat((mHome / ".config/tarnwick").c_str(), &st), 0);
        // The config folder is created readable only by its owner, mode 0700.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        ScopedEnv data("XDG_DATA_HOME", (mHome / "data").c_str());
        EXPECT_EQ(userDataFolder(), mHome / "data/tarnwick");
    }
    {
        ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
        // A relative XDG_DATA_HOME is ignored and the HOME-based default is used.
        EXPECT_EQ(userDataFolder(), mHome / ".local/share/tarnwick");
    }
}

// An earlier version's folders move over once; an entry the new folder
// already has is never replaced.
TEST_F(PathsTest, TheOldFoldersMoveToTheProgramsOneName) {
    ScopedEnv data("XDG_DATA_HOME", (mHome / "data").c_str());
    ScopedEnv config("XDG_CONFIG_HOME", (mHome / "config").c_str());
    // The old folders are named with a capital T; the new ones are all lower case.
    testing::writeFile(mHome / "data/Tarnwick/Errors.Log", "old log");
    testing::writeFile(mHome / "config/Tarnwick/project.key", "old key");
    testing::writeFile(mHome / "config/Tarnwick/tarnwick.ini", "old settings");
    testing::writeFile(mHome / "config/tarnwick/tarnwick.ini", "new settings");

    EXPECT_EQ(userDataFolder(), mHome / "data/tarnwick");
    EXPECT_EQ(testing::readFile(mHome / "data/tarnwick/Errors.Log"), "old log");
    // Once everything is moved, the old data folder is removed.
    EXPECT_FALSE(std::filesystem::exists(mHome / "data/Tarnwick"));

    EXPECT_EQ(userConfigFolder(), mHome / "config/tarnwick");
    EXPECT_EQ(testing::readFile(mHome / "config/tarnwick/project.key"), "old key");
    EXPECT_EQ(testing::readFile(mHome / "config/tarnwick/tarnwick.ini"), "new settings");
    // The settings file the new folder already had is kept, so the old copy stays behind along
    // with its old folder.
    EXPECT_EQ(testing::readFile(mHome / "config/Tarnwick/tarnwick.ini"), "old settings");
    // Asked again, nothing changes.
    EXPECT_EQ(userConfigFolder(), mHome / "config/tarnwick");
    EXPECT_EQ(testing::readFile(mHome / "config/tarnwick/project.key"), "old key");
}

TEST_F(PathsTest, ProgramFolderCanBeOverriddenAndRestored) {
    const auto real = programFolder();
    // Without an override, the program folder is the one holding the test_base executable.
    EXPECT_TRUE(std::filesystem::exists(real / "test_base"));
    setProgramFolder(mHome.path());
    EXPECT_EQ(programFolder(), mHome.path());
    // With an override in place, the writable program folder is the override itself.
    EXPECT_EQ(writableProgramFolder(), mHome.path());
    // An empty path removes the override and restores the real folder.
    setProgramFolder({});
    EXPECT_EQ(programFolder(), real);
}

}  // namespace
}  // namespace tarnwick
