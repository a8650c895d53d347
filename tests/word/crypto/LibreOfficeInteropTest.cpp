// LibreOffice opens a document we encrypted, with its password. LibreOffice
// takes no password on its command line, and none may appear there anyway:
// a Basic macro in a private profile reads it from the environment of the
// soffice process. Starting LibreOffice twice (profile, then macro) takes
// several seconds, so the test runs only when TARNWICK_LIBREOFFICE_TESTS=1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/crypto/CryptoTestSupport.h"
#include "word/crypto/OfficeCrypto.h"

// The process environment, copied into the child's environment in runSoffice.
extern char** environ;

namespace tarnwick::word::crypto {
namespace {

using testing::Compression;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

using namespace test;
namespace fs = std::filesystem;

const char* kSoffice = "/usr/bin/soffice";

// On Error GoTo Done jumps past the write when loading fails, for example with a wrong password.
// LibreOffice still terminates, so the test reads a missing TW_OUT file as "did not open".
const char* kModule = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub ReadProtected
  On Error GoTo Done
  Dim args(1) As New com.sun.star.beans.PropertyValue
  args(0).Name = &quot;Hidden&quot;
  args(0).Value = True
  args(1).Name = &quot;Password&quot;
  args(1).Value = Environ(&quot;TW_DOC_PASSWORD&quot;)
  Dim doc As Object
  doc = StarDesktop.loadComponentFromURL(ConvertToURL(Environ(&quot;TW_IN&quot;)), &quot;_blank&quot;, 0, args())
  Dim text As String
  text = doc.Text.String
  doc.close(True)
  Dim n As Integer
  n = FreeFile
  Open Environ(&quot;TW_OUT&quot;) For Output As #n
  Print #n, text
  Close #n
Done:
  StarDesktop.terminate()
End Sub
</script:module>
)";

// Runs soffice with the profile and the extra environment; the exit status.
int runSoffice(const fs::path& profile, const std::vector<std::string>& extraEnv, bool withMacro) {
    // timeout ends soffice after 180 seconds if it hangs, and the exit status is then non-zero.
    std::vector<std::string> args = {"/usr/bin/timeout",
                                     "180",
                                     kSoffice,
                                     "--headless",
                                     "--norestore",
                                     "--nologo",
                                     "-env:UserInstallation=file://" + profile.string()};
    // Without the macro, LibreOffice starts and stops only to create the profile.
    args.push_back(withMacro ? "macro:///Standard.Module1.ReadProtected" : "--terminate_after_init");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    // The extra variables come before the inherited ones. The password travels only in the
    // environment, never in argv.
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both of LibreOffice's output streams are discarded.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // -1 covers a failed spawn, a failed wait, or a process ended by a signal. The caller cannot
    // tell these apart from a non-zero exit.
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(LibreOfficeInterop, OpensOurEncryptedDocumentWithItsPassword) {
    const char* enabled = std::getenv("TARNWICK_LIBREOFFICE_TESTS");
    if (enabled == nullptr || std::string(enabled) != "1")
        GTEST_SKIP() << "set TARNWICK_LIBREOFFICE_TESTS=1 to run LibreOffice";
    if (access(kSoffice, X_OK) != 0) GTEST_SKIP() << "LibreOffice is not installed";

    TempFolder dir;
    fs::path profile = dir.path() / "profile";
    // The first start creates the profile (and its Basic library), which
    // the macro then replaces.
    ASSERT_EQ(runSoffice(profile, {}, false), 0);
    // The first run has created this module, and kModule overwrites it so the next start runs the
    // macro.
    fs::path module = profile / "user/basic/Standard/Module1.xba";
    ASSERT_TRUE(fs::exists(module));
    writeFile(module, kModule);

    const std::string body = "<w:p><w:r><w:t>Interop check: encrypted by Marrowfin</w:t></w:r></w:p>";
    std::string package = zipOf(testing::docxParts(body), Compression::Stored);
    fs::path in = dir.path() / "encrypted.docx";
    fs::path out = dir.path() / "text.txt";
    writeFile(in, encryptPackage(package, u"Lo-Pässwort"));

    ASSERT_EQ(
        runSoffice(profile, {"TW_DOC_PASSWORD=Lo-Pässwort", "TW_IN=" + in.string(), "TW_OUT=" + out.string()}, true),
        0);
    ASSERT_TRUE(fs::exists(out)) << "LibreOffice did not open the document";
    EXPECT_NE(readFile(out).find("Interop check: encrypted by Marrowfin"), std::string::npos);

    // The output file is removed first, so a file left from the right-password run cannot pass for
    // one written with the wrong password. The exit status of the wrong-password run is not
    // checked.
    fs::remove(out);
    runSoffice(profile, {"TW_DOC_PASSWORD=wrong", "TW_IN=" + in.string(), "TW_OUT=" + out.string()}, true);
    EXPECT_FALSE(fs::exists(out)) << "LibreOffice opened the document with a wrong password";

    // A standard-encrypted document is written again as agile encryption
    // with SHA-1 and the original's salt and rounds.
    if (corpusDir().empty()) return;
    // Without the corpus the test ends here and passes on the checks above.
    std::string original = readFile(corpusDir() / "docx/apache-poi/bug53475-password-is-solrcell.docx");
    DecryptedPackage opened = decryptPackage(original, u"solrcell");
    writeFile(in, opened.context->encrypt(opened.packageBytes));
    ASSERT_EQ(runSoffice(profile, {"TW_DOC_PASSWORD=solrcell", "TW_IN=" + in.string(), "TW_OUT=" + out.string()}, true),
              0);
    ASSERT_TRUE(fs::exists(out)) << "LibreOffice did not open the re-encrypted standard document";
    // This checks for text contained in the corpus document.
    EXPECT_NE(readFile(out).find("password protected"), std::string::npos);
}

}  // namespace
}  // namespace tarnwick::word::crypto
