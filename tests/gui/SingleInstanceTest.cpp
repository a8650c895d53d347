// A later start hands its project to the running window: the window's end
// listens here in the test, the sending end runs on a thread of its own (it
// blocks as a starting program does) or as a real second program.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>

#include "WindowFixture.h"
#include "gui/desktop/SingleInstance.h"

namespace tarnwick::gui::testing {
namespace {

// Runs the sending end while the event loop of the window's end turns.
HandOff handOverFromAnotherStart(const QString& socketPath, const QString& path) {
    // The sending end blocks, so it runs on its own thread. The server belongs to this thread and
    // can only answer while its event loop turns, which is why the loop is kept turning before
    // get() is called.
    auto sent = std::async(std::launch::async, [&] { return handOverToRunningWindow(socketPath, path); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
    // If the wait timed out, get() still blocks until the sending end returns.
    return sent.get();
}

// Writes a project with a single row whose find text is find, through an Application of its own,
// so the window's state is not touched.
void writeProject(const std::filesystem::path& file, const char16_t* find) {
    Application app;
    app.Items().Add(find, u"", u"Normal Search", false, false, false, false, true, false, false, false, false, false,
                    false, false, false, false, false, u"Item-1");
    ASSERT_TRUE(SaveProjectFile(file, app));
}

struct HandOverCase {
    const char* name;
    // Queued in the dialogs as the answer to question 1004.
    Answer answer;        // to the unsaved-changes question
    const char* project;  // handed over
    bool opens;
    bool reportsFailure;
};

class HandedOverProject : public WindowFixture, public ::testing::WithParamInterface<HandOverCase> {};

// The running window asks about its unsaved row first, as File > Open does.
TEST_P(HandedOverProject, GoesThroughTheQuestionOfTheRunningWindow) {
    const HandOverCase& c = GetParam();
    writeProject(path("other.mfs"), u"other");
    // A file that cannot be read as a project, for the case that must report a failure.
    std::ofstream(path("broken.mfs")) << "not a project";
    auto w = openWindow();
    // The new row marks the window modified, so the handed-over path must go through the
    // unsaved-changes question.
    add(*w, QStringLiteral("mine"));
    dialogs.answers.push_back(c.answer);
    InstanceServer server;
    ASSERT_TRUE(server.listen(qpath("window")));
    server.deliverTo([&w](const QString& p) { w->openHandedOver(p); });

    // The handover is answered Taken before the window asks its question; the test waits for that
    // question afterwards.
    EXPECT_EQ(handOverFromAnotherStart(qpath("window"), qpath(c.project)), HandOff::Taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.shown.empty(); }, 5000));
    // Lets the open that follows the answer finish before the window's state is checked.
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shown[0].number, 1004);
    // Column 1 of row 0 holds the find text: "other" once the project is opened, "mine" if the
    // window kept its own.
    EXPECT_EQ(cell(*w, 0, 1), c.opens ? QStringLiteral("other") : QStringLiteral("mine"));
    EXPECT_EQ(w->ProjectPath(), c.opens ? qpath(c.project) : QString());
    // A project just opened is unmodified; when the open does not happen, the unsaved row keeps
    // the window modified.
    EXPECT_EQ(w->IsModified(), !c.opens);
    EXPECT_EQ(dialogs.plainTexts.size(), c.reportsFailure ? 1U : 0U);
    if (c.reportsFailure) {
        EXPECT_TRUE(dialogs.plainTexts[0].contains(qpath(c.project)));
    }
}

// Each case is named after its name field, so a failure points at the case.
INSTANTIATE_TEST_SUITE_P(
    Answers, HandedOverProject,
    ::testing::Values(HandOverCase{"CancelKeepsTheProject", Answer::Cancel, "other.mfs", false, false},
                      HandOverCase{"DiscardOpensTheNewOne", Answer::No, "other.mfs", true, false},
                      HandOverCase{"AnUnreadableProjectIsReported", Answer::No, "broken.mfs", false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandedOverProject, NoPathOnlyRaisesAndARelativeOneIsRefused) {
    auto w = openWindow();
    add(*w, QStringLiteral("mine"));
    InstanceServer server;
    ASSERT_TRUE(server.listen(qpath("window")));
    server.deliverTo([&w](const QString& p) { w->openHandedOver(p); });
    // An empty path is taken but asks nothing. A relative path gets no answer, because only
    // absolute paths are accepted.
    EXPECT_EQ(handOverFromAnotherStart(qpath("window"), QString()), HandOff::Taken);
    EXPECT_EQ(handOverFromAnotherStart(qpath("window"), QStringLiteral("other.mfs")), HandOff::NoAnswer);
    // Gives any delivered path time to reach openHandedOver before checking that nothing was
    // asked.
    QTest::qWait(50);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(w->IsModified());
}

TEST_F(HandedOverProject, PathsThatComeBeforeTheWindowWaitForIt) {
    InstanceServer server;
    ASSERT_TRUE(server.listen(qpath("window")));
    // A path with a line break must arrive whole, as one path.
    const QString odd = qpath("a\nline break.mfs");
    EXPECT_EQ(handOverFromAnotherStart(qpath("window"), odd), HandOff::Taken);
    QTest::qWait(20);
    QStringList got;
    server.deliverTo([&got](const QString& p) { got << p; });
    // A path that arrived before deliverTo is delivered later from the event loop, not during the
    // deliverTo call.
    EXPECT_TRUE(got.isEmpty());  // not from inside deliverTo
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 2000));
    EXPECT_EQ(got, QStringList{odd});
}

TEST_F(HandedOverProject, NoWindowLeavesTheStartToItself) {
    // With nobody listening, the handover reports NoWindow and the start goes on by itself.
    EXPECT_EQ(handOverToRunningWindow(qpath("window"), qpath("a.mfs")), HandOff::NoWindow);
}

// A program that ended without removing its socket leaves a file nobody
// answers on: the next start replaces it, but never a socket in use.
TEST_F(HandedOverProject, AStaleSocketIsReplacedALiveOneKept) {
    const QByteArray file = QFile::encodeName(qpath("window"));
    {
        // The socket is bound and closed without listening. That leaves a socket file on disk that
        // nobody answers on.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The copy stops one byte short, so the zeroed address keeps its terminating nul.
        std::strncpy(address.sun_path, file.constData(), sizeof address.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
    }
    ASSERT_TRUE(std::filesystem::is_socket(path("window")));
    InstanceServer first;
    // False means nobody took the path. The stale file was replaced and first now listens on it.
    EXPECT_FALSE(handOverOrListen(qpath("window"), qpath("a.mfs"), first));
    ASSERT_TRUE(first.isListening());
    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    // The new socket is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    InstanceServer second;
    // A live socket is never replaced, so a second listener on the same path fails.
    EXPECT_FALSE(second.listen(qpath("window")));
    QStringList got;
    first.deliverTo([&got](const QString& p) { got << p; });
    EXPECT_EQ(handOverFromAnotherStart(qpath("window"), qpath("b.mfs")), HandOff::Taken);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !got.isEmpty(); }, 2000));
    EXPECT_EQ(got, QStringList{qpath("b.mfs")});
}

TEST_F(HandedOverProject, APeerOfAnotherUserIsRefused) {
    // Only root can switch to another user id in the child.
    if (::getuid() != 0) GTEST_SKIP() << "needs root to play another user";
    // Reachable for everyone, so that only the check of the peer stands in the way.
    ::chmod(QFile::encodeName(mProgram.path().string().c_str()).constData(), 0711);
    InstanceServer server;
    ASSERT_TRUE(server.listen(qpath("window")));
    ::chmod(QFile::encodeName(qpath("window")).constData(), 0666);
    QStringList got;
    server.deliverTo([&got](const QString& p) { got << p; });
    const QByteArray file = QFile::encodeName(qpath("window"));
    // The child connects as another user. Its exit status tells the parent how the window's end
    // dealt with it.
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit status: 0 refused, 1 answered, 2 could not even connect.
        if (::setuid(65534) != 0) ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, file.constData(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
        // Four leading bytes, the last one 6, then the six characters of "/x.mfs".
        const char message[] = {0, 0, 0, 6, '/', 'x', '.', 'm', 'f', 's'};
        if (::write(fd, message, sizeof message) != static_cast<ssize_t>(sizeof message)) ::_exit(0);
        // A byte read back counts as answered. End of file or an error counts as refused.
        char answer = 0;
        ::_exit(::read(fd, &answer, 1) == 1 ? 1 : 0);
    }
    ASSERT_GT(child, 0);
    int status = -1;
    // The child is polled without blocking while the event loop turns, so the server can deal with
    // its connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    QTest::qWait(50);
    // Nothing from the refused peer reached the delivery.
    EXPECT_TRUE(got.isEmpty());
}

// The real program as the second start: it hands over and ends, and modes
// without a window never do.
TEST_F(HandedOverProject, ASecondProgramHandsOverAndEnds) {
    // TARNWICK_BINARY_DIR comes from the build. Without a built program the test is skipped.
    const QString program = QStringLiteral(TARNWICK_BINARY_DIR "/tarnwick");
    if (!QFileInfo::exists(program)) GTEST_SKIP() << "the program is not built";
    std::filesystem::create_directories(path("runtime"));
    // The runtime folder is owner-only, like a real runtime folder.
    std::filesystem::permissions(path("runtime"), std::filesystem::perms::owner_all);
    const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
    // instanceSocketPath is read under the test's runtime folder, and the old value is put back at
    // once.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(qpath("runtime")));
    const QString socketPath = instanceSocketPath();
    qputenv("XDG_RUNTIME_DIR", before);
    // The socket path is built as <runtime>/tarnwick/window.
    ASSERT_EQ(socketPath, qpath("runtime") + QStringLiteral("/tarnwick/window"));
    InstanceServer server;
    ASSERT_TRUE(server.listen(socketPath));
    QStringList got;
    server.deliverTo([&got](const QString& p) { got << p; });

    const struct {
        QStringList arguments;
        // A relative argument arrives as an absolute path. No argument hands over one empty path,
        // which only raises the window. --version hands over nothing.
        QStringList expected;
    } cases[] = {
        {{QStringLiteral("site.mfs")}, {qpath("site.mfs")}},
        {{}, {QString()}},
        {{QStringLiteral("--version")}, {}},
    };
    for (const auto& c : cases) {
        got.clear();
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), qpath("runtime"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The variable is removed, so any value this process has for it does not reach the second
        // program.
        environment.remove(QString::fromLatin1(kNewWindowVariable));
        second.setProcessEnvironment(environment);
        // The relative "site.mfs" is resolved against this working directory, and it is expected
        // to arrive as qpath("site.mfs").
        second.setWorkingDirectory(QString::fromStdString(mProgram.path().string()));
        second.start(program, c.arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000))
            << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
        // Lets a path delivered through the event loop arrive before got is compared.
        QTest::qWait(20);
        EXPECT_EQ(got, c.expected) << c.arguments.join(u' ').toStdString();
    }
}

}  // namespace
}  // namespace tarnwick::gui::testing
