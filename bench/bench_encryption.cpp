// What password protection costs per document: the key derivation made once
// per open (and per write-password check), the package decryption, and the
// re-encryption on save, which reuses the open's derivation.
//
// Run: ninja -C <build> bench_encryption && <build>/bench/bench_encryption
// Prints the median of several runs for each measure, in milliseconds.
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "word/crypto/AgileEncryption.h"
#include "word/crypto/OfficeCrypto.h"

using namespace tarnwick::word::crypto;

namespace {

// Runs f the given number of times, timing each call separately on the steady clock in
// milliseconds. It sorts the times and returns the element at index size/2. With 7 runs that is
// the 4th fastest. With an even count it is the upper of the two middle values: for 4 runs, index
// 2. runs must be at least 1, because the index reads the vector.
double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Every call starts the Mersenne Twister from the same seed, 42, so each run encrypts identical
// package content. Each byte is the low 8 bits of one generator output. This helper is distinct
// from detail::randomBytes, which supplies the salt below.
std::string randomBytes(std::size_t n) {
    std::mt19937 gen(42);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(gen());
    return s;
}

// Times only the password-to-key step. The parameter block names the hash twice: by the name
// stored in agile parameters and by the name hashByOpenSslName resolves. It also gets a fresh
// 16-byte salt, and spin is passed as the derivation's round count.
void derivation(const char* label, const char* agileName, const char* opensslName, std::uint32_t spin) {
    detail::AgileKeyParams p;
    p.hashName = agileName;
    p.hash = detail::hashByOpenSslName(opensslName);
    p.salt = detail::randomBytes(16);
    // The salt is drawn once, before timing, so all seven derivations hash the same input. Their
    // times differ only by noise.
    double ms = medianMs(7, [&] { (void)detail::PasswordKey::derive(p, spin, u"a password"); });
    std::printf("%-52s %9.2f ms\n", label, ms);
}

}  // namespace

int main() {
    std::printf("Key derivation (once per open and password)\n");
    derivation("  agile SHA-512, 100000 rounds (Office 2013+)", "SHA512", "SHA2-512", 100000);
    derivation("  agile SHA-1, 100000 rounds (Office 2010)", "SHA1", "SHA1", 100000);
    // This row shares SHA-1 with the row above but halves the round count, so comparing the two
    // isolates what the rounds cost.
    derivation("  standard SHA-1, 50000 rounds (Office 2007)", "SHA1", "SHA1", 50000);

    std::printf("Write-password check (once per open of a reserved document)\n");
    // The element is parsed once, outside the timed lambda, so the measure covers only
    // writePasswordMatches. Its true or false result is discarded.
    pugi::xml_document doc;
    doc.load_string(
        "<w:writeProtection xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
        "w:cryptAlgorithmSid='14' w:cryptSpinCount='100000' "
        "w:hash='zSViQTZZkgb6lsOMrmMptQGwJQFzgT20w2v9BTDj/fEq0fzZU/xgF9/oXKRxzRAF1Ce9k7x77MgJpsvdFf0eCA==' "
        "w:salt='AAECAwQFBgcICQoLDA0ODw=='/>");
    std::printf("%-52s %9.2f ms\n", "  legacy key + SHA-512, 100000 rounds",
                medianMs(7, [&] { (void)writePasswordMatches(doc.document_element(), u"Example"); }));

    // The sizes are 102400, 1048576 and 10485760 bytes. Shifting right by 10 prints them as 100,
    // 1024 and 10240 KiB.
    for (std::size_t size : {std::size_t{100} << 10, std::size_t{1} << 20, std::size_t{10} << 20}) {
        std::string package = randomBytes(size);
        // Encrypting and opening once before timing gives both measures a valid input. opened
        // keeps the context whose encrypt the save measure calls on each run.
        std::string encrypted = encryptPackage(package, u"a password");
        DecryptedPackage opened = decryptPackage(encrypted, u"a password");
        std::printf("Package of %zu KiB (AES-256, SHA-512)\n", size >> 10);
        // Each of the 5 timed opens goes through the whole decryptPackage path, derivation
        // included.
        std::printf("%-52s %9.2f ms\n", "  open: derivation + verify + HMAC + decrypt",
                    medianMs(5, [&] { (void)decryptPackage(encrypted, u"a password"); }));
        std::printf("%-52s %9.2f ms\n", "  save: encrypt again + HMAC + compound file",
                    medianMs(5, [&] { (void)opened.context->encrypt(package); }));
    }
    return 0;
}
