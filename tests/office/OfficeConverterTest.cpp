// The office process's lifetime: an office that never starts is tried once,
// one that stops or hangs fails the document in hand alone and the next
// conversion starts a new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/ProcessIdentity.h"
#include "office/OfficeConverter.h"
#include "support/DocxContent.h"
#include "support/OfficeProcesses.h"
#include "support/TempFolder.h"

namespace tarnwick::office {
namespace {

using testing::readFile;
using testing::TempFolder;

bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // A zombie has ended; only its parent's reaping is missing.
    const auto close = line.rfind(')');
    return close == std::string::npos || line.substr(close + 2, 1) != "Z";
}

// SIGKILL is delivered when the process next runs, which on a busy machine can
// be a moment after kill() returned: give it that moment.
bool endsSoon(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (alive(pid)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The office processes (soffice.bin) whose profile lies in the converter's private folder.
std::vector<pid_t> officesOf(OfficeConverter& converter) {
    const std::string folder = converter.makeWorkFolder().parent_path().string();
    std::vector<pid_t> found;
    for (const auto& process : testing::officeProcessFolders()) {
        const std::string name = process.filename().string();
        const std::string arguments = processFile(std::stoi(name), "cmdline");
        if (arguments.find(folder) != std::string::npos && alive(std::stoi(name))) found.push_back(std::stoi(name));
    }
    return found;
}

// A real LibreOffice, with a small .doc it wrote; skipped where it cannot run.
class RealOfficeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OfficeConverter::findSoffice({})) GTEST_SKIP() << "LibreOffice is not installed";
        testing::writeDocx(dir / "source.docx", {{"The old mill"}});
        const Conversion made = converter.convert(dir / "source.docx", doc, "MS Word 97");
        if (made.failure == ConversionFailure::NotInstalled) GTEST_SKIP() << made.message;
        ASSERT_TRUE(made.ok()) << made.message;
    }
    Conversion convertDoc() { return converter.convert(doc, dir / "out.docx", "MS Word 2007 XML"); }

    TempFolder dir;
    std::filesystem::path doc = dir / "old.doc";
    OfficeOptions options{{}, std::chrono::seconds(120), std::chrono::seconds(5)};
    OfficeConverter converter{options};
};

// An office killed between two documents (a crash, the OOM killer) is no
// fault of the next one: it is started again and converts it.
TEST_F(RealOfficeTest, AnOfficeKilledBetweenDocumentsIsStartedAgain) {
    const auto offices = officesOf(converter);
    ASSERT_EQ(offices.size(), 1u);
    ::kill(offices[0], SIGKILL);
    ASSERT_TRUE(endsSoon(offices[0]));
    const Conversion c = convertDoc();
    EXPECT_TRUE(c.ok()) << c.message;
    EXPECT_EQ(converter.startCount(), 2);
}

// An office that stops answering during a document fails that document
// alone; it is ended, and the next document gets a new one.
TEST_F(RealOfficeTest, AHungOfficeFailsOnlyTheDocumentInHand) {
    const auto offices = officesOf(converter);
    ASSERT_EQ(offices.size(), 1u);
    ::kill(offices[0], SIGSTOP);
    const Conversion hung = convertDoc();
    EXPECT_EQ(hung.failure, ConversionFailure::Timeout);
    EXPECT_NE(hung.message.find("did not finish within 5 s"), std::string::npos) << hung.message;
    EXPECT_TRUE(endsSoon(offices[0])) << "the hung office was left running";
    const Conversion next = convertDoc();
    EXPECT_TRUE(next.ok()) << next.message;
    EXPECT_EQ(converter.startCount(), 2);
}

// The command name of a process whose command line names the folder (the
// converter's helper or office) and one of whose threads waits at the opening
// of a pipe for a writer, within a few seconds; empty when none does.
std::string waitsToReadAPipe(const std::string& folder) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::error_code ec;
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (processFile(std::stoi(pid), "cmdline").find(folder) == std::string::npos) continue;
            for (const auto& task : std::filesystem::directory_iterator(entry.path() / "task", ec)) {
                std::ifstream wchan(task.path() / "wchan");
                std::string waitsIn;
                std::getline(wchan, waitsIn);
                if (waitsIn == "wait_for_partner" || waitsIn == "fifo_open") return processFile(std::stoi(pid), "comm");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// An office that stops in the middle of a document (a crash, the OOM
// killer) fails that document alone, with its own reason, and the next one
// gets a new office. The document is a pipe, which the office turns down and
// the helper then opens to see whether it is encrypted: the office is killed
// while the helper waits there, inside the conversion, and only then is the
// pipe given a writer, so that the helper goes on with the office gone.
TEST_F(RealOfficeTest, AnOfficeThatStopsDuringADocumentFailsOnlyThatDocument) {
    const auto offices = officesOf(converter);
    ASSERT_EQ(offices.size(), 1u);
    const auto pipe = dir / "pipe.doc";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Asked before the conversion holds the converter.
    const std::string folder = converter.makeWorkFolder().parent_path().string();
    Conversion during;
    std::thread conversion([&] { during = converter.convert(pipe, dir / "pipe.docx", "MS Word 2007 XML"); });
    const std::string waits = waitsToReadAPipe(folder);
    ::kill(offices[0], SIGKILL);
    const bool ended = endsSoon(offices[0]);
    // Open until the conversion ends: the helper opens the pipe more than once.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    conversion.join();
    if (writer >= 0) ::close(writer);
    ASSERT_FALSE(waits.empty()) << "the pipe was never opened";
    ASSERT_TRUE(ended);
    EXPECT_EQ(during.failure, ConversionFailure::Ended);
    EXPECT_EQ(during.message, "LibreOffice stopped while it converted the document (it may be damaged)");
    const Conversion next = convertDoc();
    EXPECT_TRUE(next.ok()) << next.message;
    EXPECT_EQ(converter.startCount(), 2);
}

// A document LibreOffice cannot read fails with a reason of its own, in
// words for the user, and the office serves the next one.
TEST_F(RealOfficeTest, AnUnreadableDocumentFailsWithItsOwnReason) {
    const std::string bytes = readFile(doc);
    const auto broken = dir.write("broken.doc", bytes.substr(0, 512) + std::string(bytes.size() - 512, '\xFF'));
    const Conversion bad = converter.convert(broken, dir / "bad.docx", "MS Word 2007 XML");
    EXPECT_EQ(bad.failure, ConversionFailure::Load);
    EXPECT_TRUE(bad.message.starts_with("LibreOffice could not open the document")) << bad.message;
    EXPECT_EQ(bad.message.find(".cxx"), std::string::npos) << bad.message;
    EXPECT_EQ(bad.message.find("file://"), std::string::npos) << bad.message;
    const Conversion next = convertDoc();
    EXPECT_TRUE(next.ok()) << next.message;
    EXPECT_EQ(converter.startCount(), 1);
}

struct StartCase {
    const char* what;
    const char* script;  // after the line that records the process id
    const char* reason;
};

class OfficeStartTest : public ::testing::TestWithParam<StartCase> {};

// An office that does not come up costs the start limit once: the run's
// later documents fail at once, with the same reason, and nothing is left running.
TEST_P(OfficeStartTest, AnOfficeThatDoesNotStartIsTriedOncePerRun) {
    TempFolder dir;
    const auto soffice =
        dir.write("soffice", "#!/bin/sh\necho $$ >> \"" + (dir / "pids").string() + "\"\n" + GetParam().script);
    ::chmod(soffice.c_str(), 0755);
    OfficeOptions options;
    options.soffice = soffice;
    options.startLimit = std::chrono::seconds(3);
    OfficeConverter converter(options);
    const auto in = dir.write("in.doc", "x");
    const Conversion first = converter.convert(in, dir / "out.docx", "MS Word 2007 XML");
    if (first.failure == ConversionFailure::NotInstalled) GTEST_SKIP() << first.message;
    EXPECT_EQ(first.failure, ConversionFailure::Start);
    EXPECT_NE(first.message.find(GetParam().reason), std::string::npos) << first.message;
    EXPECT_NE(first.message.find("--terminate_after_init"), std::string::npos) << "says what to check";
    const auto before = std::chrono::steady_clock::now();
    const Conversion second = converter.convert(in, dir / "out.docx", "MS Word 2007 XML");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
    EXPECT_EQ(second.failure, ConversionFailure::Start);
    EXPECT_TRUE(second.message.starts_with(first.message)) << second.message;
    EXPECT_EQ(converter.startCount(), 1);
    std::istringstream pids(readFile(dir / "pids"));
    int count = 0;
    for (pid_t pid; pids >> pid; ++count) EXPECT_TRUE(endsSoon(pid)) << "office process " << pid << " left running";
    EXPECT_EQ(count, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeStartTest,
                         ::testing::Values(StartCase{"hangs", "exec sleep 600\n", "did not start within 3 s"},
                                           StartCase{"fails", "exit 3\n", "ended at start-up (exit status 3)"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(OfficeConverterTest, ANamedSofficeThatIsNotThereIsNotReplacedByAnother) {
    EXPECT_FALSE(OfficeConverter::findSoffice("/no/such/soffice"));
    OfficeConverter converter(OfficeOptions{"/no/such/soffice"});
    const Conversion c = converter.convert("/no/in.doc", "/no/out.docx", "MS Word 2007 XML");
    EXPECT_EQ(c.failure, ConversionFailure::NotInstalled);
    EXPECT_NE(c.message.find("libreoffice-writer-nogui"), std::string::npos) << c.message;
    EXPECT_EQ(converter.startCount(), 0);
}

}  // namespace
}  // namespace tarnwick::office
