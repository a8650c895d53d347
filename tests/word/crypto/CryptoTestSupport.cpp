#include "word/crypto/CryptoTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tarnwick::word::crypto::test {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

fs::path corpusDir() {
    fs::path dir = fs::path(TARNWICK_SHARED_DIR) / "corpus";
    std::error_code ec;
    return fs::is_directory(dir, ec) ? dir : fs::path();
}

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tarnwick-crypto-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    mPath = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(mPath, ec);
}

namespace {

std::uint32_t crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void le16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void le32(std::string& out, std::uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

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

std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    std::string central;
    for (const auto& [name, data] : entries) {
        std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        std::uint32_t crc = crc32(data);
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0);     // flags
        le16(out, 0);     // stored
        le16(out, 0);     // time
        le16(out, 0x21);  // date 1980-01-01
        le32(out, crc);
        le32(out, static_cast<std::uint32_t>(data.size()));
        le32(out, static_cast<std::uint32_t>(data.size()));
        le16(out, static_cast<std::uint32_t>(name.size()));
        le16(out, 0);
        out += name;
        out += data;

        le32(central, 0x02014b50);
        le16(central, 20);
        le16(central, 20);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0x21);
        le32(central, crc);
        le32(central, static_cast<std::uint32_t>(data.size()));
        le32(central, static_cast<std::uint32_t>(data.size()));
        le16(central, static_cast<std::uint32_t>(name.size()));
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le16(central, 0);
        le32(central, 0);
        le32(central, offset);
        central += name;
    }
    std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, static_cast<std::uint32_t>(entries.size()));
    le16(out, static_cast<std::uint32_t>(entries.size()));
    le32(out, static_cast<std::uint32_t>(central.size()));
    le32(out, centralOffset);
    le16(out, 0);
    return out;
}

std::string patternBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (auto& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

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

int runPython(const std::string& script, const std::vector<std::string>& args, const std::string& stdinText) {
    TempDir dir;
    fs::path scriptPath = dir.path() / "script.py";
    writeFile(scriptPath, script);
    std::string command = "/usr/bin/python3 " + quoted(scriptPath.string());
    for (const auto& a : args) command += " " + quoted(a);
    command += " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "w");
    if (pipe == nullptr) return -1;
    if (!stdinText.empty()) fwrite(stdinText.data(), 1, stdinText.size(), pipe);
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
    TempDir dir;
    fs::path in = dir.path() / "in.docx";
    fs::path out = dir.path() / "out.docx";
    writeFile(in, encrypted);
    if (runPython(kScript, {in.string(), out.string(), verify ? "1" : "0"}, passwordUtf8) != 0) return {};
    return readFile(out);
}

}  // namespace tarnwick::word::crypto::test
