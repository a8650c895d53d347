// The office process's lifetime: an office that never answers is ended and
// the next conversion starts a new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "office/OfficeConverter.h"
#include "support/TempFolder.h"

namespace tarnwick::office {
namespace {

using testing::readFile;
using testing::TempFolder;

// A stand-in soffice that never opens its pipe: it records its process id and waits.
std::filesystem::path hungOffice(const TempFolder& dir) {
    const auto script =
        dir.write("soffice", "#!/bin/sh\necho $$ >> \"" + (dir / "pids").string() + "\"\nexec sleep 600\n");
    ::chmod(script.c_str(), 0755);
    return script;
}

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

TEST(OfficeConverterTest, AnOfficeThatDoesNotStartIsEndedAndStartedAgainNextTime) {
    TempFolder dir;
    OfficeOptions options;
    options.soffice = hungOffice(dir);
    options.startLimit = std::chrono::seconds(3);
    OfficeConverter converter(options);
    const auto in = dir.write("in.doc", "x");
    const Conversion first = converter.convert(in, dir / "out.docx", "MS Word 2007 XML");
    if (first.failure == ConversionFailure::NotInstalled) GTEST_SKIP() << first.message;
    EXPECT_EQ(first.failure, ConversionFailure::Start);
    EXPECT_NE(first.message.find("did not start within 3 s"), std::string::npos) << first.message;
    const Conversion second = converter.convert(in, dir / "out.docx", "MS Word 2007 XML");
    EXPECT_EQ(second.failure, ConversionFailure::Start);
    EXPECT_EQ(converter.startCount(), 2);
    std::istringstream pids(readFile(dir / "pids"));
    int count = 0;
    for (pid_t pid; pids >> pid; ++count) EXPECT_TRUE(endsSoon(pid)) << "office process " << pid << " left running";
    EXPECT_EQ(count, 2);
}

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
