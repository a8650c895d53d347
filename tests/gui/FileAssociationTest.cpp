// The per-user registration of project files with the desktop, written into
// a temporary XDG home.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "app/Application.h"
#include "gui/GuiText.h"
#include "gui/desktop/AppIcon.h"
#include "gui/desktop/FileAssociation.h"
#include "gui/desktop/MimeAppsList.h"
#include "project/ProjectFile.h"
#include "support/TempFolder.h"

namespace tarnwick::gui::testing {
namespace {

using tarnwick::testing::readFile;
using tarnwick::testing::TempFolder;
using tarnwick::testing::writeFile;

class FileAssociationTest : public ::testing::Test {
protected:
    // Data, config and home all lie inside the temporary folder, so the real user's desktop files
    // are never touched.
    DesktopFolders folders() const { return {mHome / "data", mHome / "config", mHome.path()}; }
    std::filesystem::path data(const std::string& relative) const { return mHome / "data" / relative; }

    // Every file below the home with its modification time.
    std::map<std::filesystem::path, std::filesystem::file_time_type> snapshot() const {
        std::map<std::filesystem::path, std::filesystem::file_time_type> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(mHome.path()))
            if (e.is_regular_file()) files[e.path()] = e.last_write_time();
        return files;
    }

    TempFolder mHome;
    const FileType mType = projectFileType(QStringLiteral("tarnwick"));
    // The path has spaces, so the desktop entry must quote it.
    const QString mProgram = QStringLiteral("/opt/Marrowfin for Word/bin/tarnwick");
};

TEST_F(FileAssociationTest, WritesTheTypeTheEntryTheIconsAndTheDefault) {
    const auto result = registerFileType(mType, mProgram, folders());
    // The streamed message is evaluated only when the check fails, so front() is called only when
    // failures is non-empty.
    EXPECT_TRUE(result.failures.empty()) << result.failures.front();

    const std::string mime = readFile(data("mime/packages/tarnwick.xml"));
    EXPECT_NE(mime.find("<mime-type type=\"application/x-tarnwick-project\">"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Marrowfin-Word Setting File</comment>"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.mfs\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<match type=\"string\" offset=\"10\" value=\"TWPB\">"), std::string::npos);

    const std::string entry = readFile(data("applications/tarnwick.desktop"));
    // Quoted because of the spaces; %f passes the one opened file as a single argument.
    EXPECT_NE(entry.find("\nExec=\"/opt/Marrowfin for Word/bin/tarnwick\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-tarnwick-project;\n"), std::string::npos);
    EXPECT_NE(entry.find("\nIcon=tarnwick\n"), std::string::npos);
    // Validated only where desktop-file-validate is installed, waiting up to 30 seconds.
    if (const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        !validate.isEmpty()) {
        QProcess check;
        check.start(validate, {qs(data("applications/tarnwick.desktop"))});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }

    // One PNG of the exact size for each size appIconSizes gives, plus a scalable SVG.
    for (const int size : appIconSizes()) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const QImage icon(qs(data("icons/hicolor/" + folder + "/apps/tarnwick.png")));
        EXPECT_EQ(icon.size(), QSize(size, size)) << folder;
    }
    EXPECT_NE(readFile(data("icons/hicolor/scalable/apps/tarnwick.svg")).find("<svg "), std::string::npos);

    EXPECT_EQ(readFile(mHome / "config/mimeapps.list"),
              "[Default Applications]\napplication/x-tarnwick-project=tarnwick.desktop;\n");
    // The cache refresh is checked only where update-mime-database exists.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(result.mimeCacheRefreshed);
        EXPECT_TRUE(std::filesystem::exists(data("mime/mime.cache")));
    }
}

// A second registration with the same inputs writes no file, refreshes no cache, and leaves every
// modification time as it was.
TEST_F(FileAssociationTest, ASecondStartChangesNothing) {
    registerFileType(mType, mProgram, folders());
    const auto before = snapshot();
    // Past the file system's time resolution, so a rewrite would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto again = registerFileType(mType, mProgram, folders());
    EXPECT_TRUE(again.written.empty());
    EXPECT_FALSE(again.mimeCacheRefreshed);
    EXPECT_TRUE(again.failures.empty());
    EXPECT_EQ(snapshot(), before);
}

// Only the desktop entry changes. The new path has no spaces, so it is not quoted. The type is
// unchanged, so the cache is not refreshed.
TEST_F(FileAssociationTest, AMovedProgramIsEnteredAtItsNewPlace) {
    registerFileType(mType, mProgram, folders());
    const auto moved = registerFileType(mType, QStringLiteral("/home/ann/apps/tarnwick"), folders());
    ASSERT_EQ(moved.written.size(), 1u);
    EXPECT_EQ(moved.written.front(), data("applications/tarnwick.desktop"));
    EXPECT_NE(readFile(moved.written.front()).find("\nExec=/home/ann/apps/tarnwick %f\n"), std::string::npos);
    EXPECT_FALSE(moved.mimeCacheRefreshed);
}

// The comment, the other default and the other section all stay. The new key goes at the end of
// Default Applications, before the blank line.
TEST_F(FileAssociationTest, OtherProgramsDefaultsStay) {
    const std::string others =
        "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n\n[Added "
        "Associations]\nimage/png=viewer.desktop;\n";
    writeFile(mHome / "config/mimeapps.list", others);
    registerFileType(mType, mProgram, folders());
    EXPECT_EQ(readFile(mHome / "config/mimeapps.list"),
              "# mine\n[Default Applications]\ntext/plain=editor.desktop;\n"
              "application/x-tarnwick-project=tarnwick.desktop;\n\n[Added Associations]\nimage/png=viewer.desktop;\n");
}

// Root is skipped because it can write to read-only folders. Permissions are restored before the
// checks so the temporary folder can still be removed.
TEST_F(FileAssociationTest, AnUnwritableHomeIsOnlyReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    std::filesystem::create_directories(mHome / "data");
    std::filesystem::create_directories(mHome / "config");
    // Read and execute only, so the folders can be entered but nothing can be created in them.
    std::filesystem::permissions(mHome / "data",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(mHome / "config",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const auto result = registerFileType(mType, mProgram, folders());
    std::filesystem::permissions(mHome / "data", std::filesystem::perms::owner_all);
    std::filesystem::permissions(mHome / "config", std::filesystem::perms::owner_all);
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(result.failures.empty());
}

// The 0xE9 bytes make the list invalid UTF-8. It stays byte for byte as it was, and there is
// exactly one failure, which names the list.
TEST_F(FileAssociationTest, AListThatIsNotUtf8IsLeftAlone) {
    const std::string latin1 = "[Default Applications]\ntext/x-caf\xe9=caf\xe9.desktop;\n";
    writeFile(mHome / "config/mimeapps.list", latin1);
    const auto result = registerFileType(mType, mProgram, folders());
    EXPECT_EQ(readFile(mHome / "config/mimeapps.list"), latin1);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_NE(result.failures.front().find("mimeapps.list"), std::string::npos);
}

// A link planted where a registration file goes must not carry the write
// out of the home: the file it leads to stays as it was.
class PlantedLinkTest : public FileAssociationTest, public ::testing::WithParamInterface<const char*> {};

// A symlink at a registration path leads to a file in another temporary folder. That file keeps
// its text, the link stays a link, a failure says "outside the home folder", and other files are
// still written.
TEST_P(PlantedLinkTest, ALinkOutOfTheHomeIsNotWrittenThrough) {
    TempFolder elsewhere;
    const auto victim = elsewhere.write("victim", "precious\n");
    const std::filesystem::path planted = mHome / GetParam();
    std::filesystem::create_directories(planted.parent_path());
    std::filesystem::create_symlink(victim, planted);

    const auto result = registerFileType(mType, mProgram, folders());
    EXPECT_EQ(readFile(victim), "precious\n");
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    bool named = false;
    for (const auto& failure : result.failures)
        named = named || failure.find("outside the home folder") != std::string::npos;
    EXPECT_TRUE(named);
    // The other files are still written.
    EXPECT_FALSE(result.written.empty());
}

INSTANTIATE_TEST_SUITE_P(FileAssociation, PlantedLinkTest,
                         ::testing::Values("config/mimeapps.list", "data/applications/tarnwick.desktop",
                                           "data/mime/packages/tarnwick.xml"));

// data/applications is a directory link to a folder outside the home, and nothing may land in it.
TEST_F(FileAssociationTest, AFolderLinkOutOfTheHomeIsNotWrittenThrough) {
    TempFolder elsewhere;
    std::filesystem::create_directories(mHome / "data");
    std::filesystem::create_directory_symlink(elsewhere.path(), mHome / "data/applications");
    registerFileType(mType, mProgram, folders());
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
}

// The first data directory does not exist and the second already has the entry. No per-user entry
// is written, but the MIME package and the default still are.
TEST_F(FileAssociationTest, AnInstalledEntryIsNotHiddenByAPerUserOne) {
    TempFolder system;
    system.write("applications/tarnwick.desktop", "[Desktop Entry]\nName=installed\n");
    DesktopFolders withInstalled = folders();
    withInstalled.dataDirs = {mHome / "nowhere", system.path()};
    registerFileType(mType, mProgram, withInstalled);
    EXPECT_FALSE(std::filesystem::exists(data("applications/tarnwick.desktop")));
    EXPECT_TRUE(std::filesystem::exists(data("mime/packages/tarnwick.xml")));
    EXPECT_NE(readFile(mHome / "config/mimeapps.list").find("tarnwick.desktop"), std::string::npos);
}

// The link points inside the home, so it is followed. The link itself stays, and its target gains
// the default line.
TEST_F(FileAssociationTest, ALinkThatStaysInTheHomeIsWrittenThrough) {
    const auto kept = mHome.write("dotfiles/mimeapps.list", "[Default Applications]\n");
    std::filesystem::create_directories(mHome / "config");
    std::filesystem::create_symlink(kept, mHome / "config/mimeapps.list");
    const auto result = registerFileType(mType, mProgram, folders());
    EXPECT_TRUE(result.failures.empty() || result.failures.front().find("mimeapps") == std::string::npos);
    EXPECT_TRUE(std::filesystem::is_symlink(mHome / "config/mimeapps.list"));
    EXPECT_EQ(readFile(kept), "[Default Applications]\napplication/x-tarnwick-project=tarnwick.desktop;\n");
}

// The list is read-only for everyone. Its content and permission bits stay unchanged, and a
// failure mentions "read-only".
TEST_F(FileAssociationTest, AReadOnlyListIsLeftAsItIs) {
    const std::string mine = "[Default Applications]\ntext/plain=editor.desktop;\n";
    const auto list = mHome.write("config/mimeapps.list", mine);
    std::filesystem::permissions(list, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    const auto result = registerFileType(mType, mProgram, folders());
    EXPECT_EQ(readFile(list), mine);
    EXPECT_EQ(
        std::filesystem::status(list).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    bool named = false;
    for (const auto& failure : result.failures) named = named || failure.find("read-only") != std::string::npos;
    EXPECT_TRUE(named);
}

// Runs only as root. The home is handed to another user ID for the call, then back to root before
// the checks. Nothing is written and the first failure says so.
TEST_F(FileAssociationTest, NothingIsWrittenIntoAnotherUsersHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give the home to another user";
    ASSERT_EQ(::chown(mHome.path().c_str(), 65534, 65534), 0);
    const auto result = registerFileType(mType, mProgram, folders());
    ASSERT_EQ(::chown(mHome.path().c_str(), 0, 0), 0);
    EXPECT_TRUE(result.written.empty());
    EXPECT_FALSE(std::filesystem::exists(mHome / "config/mimeapps.list"));
    ASSERT_FALSE(result.failures.empty());
    EXPECT_NE(result.failures.front().find("belongs to another user"), std::string::npos);
}

// The desktop's own look-up (xdg-mime) finds the type by name and, for a
// renamed project, by content; and names this program as its default.
TEST_F(FileAssociationTest, TheDesktopRecognisesProjectFiles) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "xdg-utils or shared-mime-info is not installed";
    registerFileType(mType, mProgram, folders());
    Application app;
    std::filesystem::create_directories(mHome / "files");
    ASSERT_TRUE(SaveProjectFile(mHome / "files/my project.mfs", app));
    // The copy has no extension, so xdg-mime can recognise it only by content.
    std::filesystem::copy_file(mHome / "files/my project.mfs", mHome / "files/renamed project");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xdg-mime looks only in the test home. The desktop variables are removed so the answer does
    // not depend on the session the tests run in.
    env.insert(QStringLiteral("XDG_DATA_HOME"), qs(mHome / "data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), qs(mHome / "config"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    // Runs xdg-mime with the test environment and returns its trimmed standard output, waiting up
    // to 30 seconds.
    const auto query = [&](const QStringList& arguments) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(xdgMime, arguments);
        EXPECT_TRUE(process.waitForFinished(30000));
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString type = QStringLiteral("application/x-tarnwick-project");
    EXPECT_EQ(query({QStringLiteral("query"), QStringLiteral("filetype"), qs(mHome / "files/my project.mfs")}), type);
    EXPECT_EQ(query({QStringLiteral("query"), QStringLiteral("filetype"), qs(mHome / "files/renamed project")}), type);
    EXPECT_EQ(query({QStringLiteral("query"), QStringLiteral("default"), type}), QStringLiteral("tarnwick.desktop"));
}

struct ExecCase {
    const char* program;
    const char* exec;
};

class DesktopExecArgumentTest : public ::testing::TestWithParam<ExecCase> {};

// desktopExecArgument must turn any program path into one Exec argument. Plain paths are left
// bare. Spaces or special characters bring quotes and escapes. '%' is doubled, non-ASCII letters
// pass through, and an empty path becomes "".
TEST_P(DesktopExecArgumentTest, StaysOneArgument) {
    EXPECT_EQ(desktopExecArgument(QString::fromUtf8(GetParam().program)), QString::fromUtf8(GetParam().exec));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DesktopExecArgumentTest,
    ::testing::Values(ExecCase{"/usr/bin/tarnwick", "/usr/bin/tarnwick"},
                      ExecCase{"/opt/my apps/tarnwick", "\"/opt/my apps/tarnwick\""},
                      // Inside quotes: \" \` \$ \\, and then each backslash escaped again as a string value.
                      ExecCase{"/a\"b`c$d/t", "\"/a\\\\\"b\\\\`c\\\\$d/t\""}, ExecCase{"/a\\b/t", "\"/a\\\\\\\\b/t\""},
                      ExecCase{"/100%/t", "/100%%/t"}, ExecCase{"/Ünïcode/t", "/Ünïcode/t"}, ExecCase{"", "\"\""}));

struct MimeAppsCase {
    const char* name;
    const char* before;
    const char* after;
};

class MimeAppsListTest : public ::testing::TestWithParam<MimeAppsCase> {};

// withDefaultApplication adds "application/x-t=t.desktop;" only when Default Applications has no
// value for that type, adding the section if it is missing.
TEST_P(MimeAppsListTest, SetsOnlyOurDefault) {
    EXPECT_EQ(withDefaultApplication(QString::fromUtf8(GetParam().before), QStringLiteral("application/x-t"),
                                     QStringLiteral("t.desktop")),
              QString::fromUtf8(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MimeAppsListTest,
    ::testing::Values(
        MimeAppsCase{"Empty", "", "[Default Applications]\napplication/x-t=t.desktop;\n"},
        MimeAppsCase{"OtherSectionOnly", "[Added Associations]\na/b=c.desktop;",
                     "[Added Associations]\na/b=c.desktop;\n\n[Default Applications]\napplication/x-t=t.desktop;\n"},
        // The user's choice stays.
        MimeAppsCase{"AnotherProgramIsDefault", "[Default Applications]\napplication/x-t = other.desktop;\na/b=c;\n",
                     "[Default Applications]\napplication/x-t = other.desktop;\na/b=c;\n"},
        MimeAppsCase{"EmptyDefault", "[Default Applications]\napplication/x-t=\na/b=c;\n",
                     "[Default Applications]\napplication/x-t=t.desktop;\na/b=c;\n"},
        MimeAppsCase{"AlreadySet", "[Default Applications]\napplication/x-t=t.desktop;",
                     "[Default Applications]\napplication/x-t=t.desktop;"},
        MimeAppsCase{"SameKeyInAnotherSection", "[Removed Associations]\napplication/x-t=t.desktop;\n",
                     "[Removed Associations]\napplication/x-t=t.desktop;\n\n[Default Applications]\n"
                     "application/x-t=t.desktop;\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::gui::testing
