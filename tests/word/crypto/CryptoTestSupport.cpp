/*
 * Helpers for the password-protection tests: the shared corpus folder, repeatable filler bytes,
 * and an external Python 3 interpreter. runPython writes a script to a temporary folder, starts it
 * through the shell with quoted arguments and feeds secrets on standard input; pythonHasModules
 * caches whether imports succeed, and msoffcryptoDecrypt runs a fixed script and reads its output
 * file back.
 */
#include "word/crypto/CryptoTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>

#include "support/TempFolder.h"

namespace tarnwick::word::crypto::test {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// The error_code overload keeps a missing folder from throwing; empty means no corpus.
fs::path corpusDir() {
    fs::path dir = fs::path(TARNWICK_SHARED_DIR) / "corpus";
    std::error_code ec;
    return fs::is_directory(dir, ec) ? dir : fs::path();
}

namespace {

// Each single quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

std::string patternBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

// Keyed by the generated script, so a different module order is probed again; the lock spans the
// probe, so concurrent callers with one key run it once.
bool pythonHasModules(const std::vector<std::string>& modules) {
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    std::string script;
    for (const auto& m : modules) script += "import " + m + "\n";
    std::lock_guard lock(mutex);
    auto it = known.find(script);
    if (it != known.end()) return it->second;
    bool ok = access("/usr/bin/python3", X_OK) == 0 && runPython(script, {}, "") == 0;
    known[script] = ok;
    return ok;
}

// Write mode connects the pipe to the script's standard input; pclose waits for it before the
// script's folder is removed.
int runPython(const std::string& script, const std::vector<std::string>& args, const std::string& stdinText) {
    TempFolder dir;
    fs::path scriptPath = dir.path() / "script.py";
    writeFile(scriptPath, script);
    std::string command = "/usr/bin/python3 " + quoted(scriptPath.string());
    for (const auto& a : args) command += " " + quoted(a);
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return -1;
    if (!stdinText.empty()) fwrite(stdinText.data(), 1, stdinText.size(), pipe);
    // A signal or failed wait returns -1, like a failed start.
    int status = pclose(pipe);
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string msoffcryptoDecrypt(const std::string& encrypted, const std::string& passwordUtf8, bool verify) {
    static const char* kScript = R"(import sys, msoffcrypto
password = sys.stdin.buffer.read().decode('utf-8')
verify = sys.argv[3] == '1'
with open(sys.argv[1], 'rb') as f:
    office = msoffcrypto.OfficeFile(f)
    office.load_key(password=password, verify_password=verify)
    with open(sys.argv[2], 'wb') as out:
        office.decrypt(out, verify_integrity=(verify and office.type == 'agile'))
)";
    TempFolder dir;
    fs::path in = dir.path() / "in.docx";
    fs::path out = dir.path() / "out.docx";
    writeFile(in, encrypted);
    // The password goes over stdin; any nonzero exit yields an empty string.
    if (runPython(kScript, {in.string(), out.string(), verify ? "1" : "0"}, passwordUtf8) != 0) return {};
    return readFile(out);
}

}  // namespace tarnwick::word::crypto::test
