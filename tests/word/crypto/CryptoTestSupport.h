#pragma once
// Helpers of the password protection tests: the shared corpus, filler bytes,
// and a Python runner that hands secrets over stdin (never on a command line).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::word::crypto::test {

// The shared corpus folder, or empty when this checkout has none.
std::filesystem::path corpusDir();

// Deterministic filler bytes.
std::string patternBytes(std::size_t size, std::uint32_t seed);

// True when /usr/bin/python3 can import every module named.
bool pythonHasModules(const std::vector<std::string>& modules);

// Runs script with /usr/bin/python3, the arguments (file paths only) on its
// command line and stdinText on its standard input. Returns the exit status
// (-1 when it could not be started).
int runPython(const std::string& script, const std::vector<std::string>& args, const std::string& stdinText);

// Decrypts an encrypted document with msoffcrypto-tool. The password travels
// over stdin. Empty on failure. With verify, the password verifier and (for
// agile files) the HMAC are checked too: msoffcrypto-tool 5.0.0 can check
// them only for digests of at least 32 bytes (SHA-256 and longer), since it
// compares the padded values whole.
std::string msoffcryptoDecrypt(const std::string& encrypted, const std::string& passwordUtf8, bool verify = true);

}  // namespace tarnwick::word::crypto::test
