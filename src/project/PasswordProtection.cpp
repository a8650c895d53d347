#include "project/PasswordProtection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "base/Paths.h"
#include "base/Utf.h"
#include "project/SodiumLibrary.h"

namespace tarnwick {
namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// libsodium, loaded and initialised once; nullptr when it cannot be, and a
// password is then neither sealed nor opened.
const SodiumFunctions* sodium() {
    static const SodiumFunctions* const ready = []() -> const SodiumFunctions* {
        const SodiumLibrary& library = sodiumLibrary();
        if (!library.loaded || library.functions.sodium_init() < 0) return nullptr;
        return &library.functions;
    }();
    return ready;
}

// Reads a key file that is a regular file of this user, exactly one key
// long; a key readable by others is made private again.
bool readKey(const std::filesystem::path& path, Key& key) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              st.st_size == static_cast<off_t>(key.size());
    if (ok && (st.st_mode & 077) != 0) ok = ::fchmod(fd, 0600) == 0;
    if (ok) ok = ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
    ::close(fd);
    return ok;
}

// The user's key, made on first use. A new key is written to a temporary
// file and linked into place, so two programs starting at once agree on one key.
bool userKey(Key& key) {
    const SodiumFunctions* na = sodium();
    if (na == nullptr) return false;
    const auto path = passwordKeyPath();
    const auto folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    if (readKey(path, key)) return true;

    std::string tmp = (folder / ".project.key.XXXXXX").string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    Key fresh;
    na->randombytes_buf(fresh.data(), fresh.size());
    const bool written = ::fchmod(fd, 0600) == 0 &&
                         ::write(fd, fresh.data(), fresh.size()) == static_cast<ssize_t>(fresh.size()) &&
                         ::fsync(fd) == 0;
    ::close(fd);
    na->sodium_memzero(fresh.data(), fresh.size());
    const bool linked = written && ::link(tmp.c_str(), path.c_str()) == 0;
    ::unlink(tmp.c_str());
    (void)linked;  // another program may have linked its key first: read whichever is in place
    return readKey(path, key);
}

}  // namespace

std::filesystem::path passwordKeyPath() {
    return userConfigFolder() / "project.key";
}

std::optional<std::u16string> protectPassword(const std::u16string& plain) {
    if (plain.empty()) return std::u16string();
    Key key;
    if (!userKey(key)) return std::nullopt;
    const SodiumFunctions& na = *sodium();  // userKey needed it
    std::string message = text::toUtf8(plain);
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size());
    unsigned char* nonce = sealed.data();
    na.randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    na.crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(), nonce, key.data());
    na.sodium_memzero(message.data(), message.size());
    na.sodium_memzero(key.data(), key.size());

    std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    na.sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    encoded.resize(std::char_traits<char>::length(encoded.c_str()));
    return std::u16string(kProtectedPrefix) + text::fromUtf8(encoded);
}

std::u16string unprotectPassword(const std::u16string& stored) {
    if (stored.compare(0, kProtectedPrefix.size(), kProtectedPrefix) != 0) return stored;  // clear text
    const SodiumFunctions* na = sodium();
    if (na == nullptr) return {};
    const std::string encoded = text::toUtf8(std::u16string_view(stored).substr(kProtectedPrefix.size()));
    std::vector<unsigned char> sealed(encoded.size());
    size_t length = 0;
    if (na->sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return {};
    Key key;
    if (!userKey(key)) return {};
    std::string message(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
    const int rc = na->crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                                  sealed.data() + crypto_secretbox_NONCEBYTES,
                                                  length - crypto_secretbox_NONCEBYTES, sealed.data(), key.data());
    na->sodium_memzero(key.data(), key.size());
    if (rc != 0) return {};  // another user's key, or damaged
    std::u16string plain = text::fromUtf8(message);
    na->sodium_memzero(message.data(), message.size());
    return plain;
}

}  // namespace tarnwick
