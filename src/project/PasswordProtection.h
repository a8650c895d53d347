#pragma once
// The two passwords of a project are stored protected for the current user:
// encrypted and authenticated (libsodium crypto_secretbox, XSalsa20-Poly1305)
// with a random key kept in the per-user configuration folder
// ($XDG_CONFIG_HOME/tarnwick/project.key; folder 0700, file 0600).
//
//   std::u16string stored = protectPassword(u"secret");   // "TWPP1:" + base64(nonce | box)
//   std::u16string plain  = unprotectPassword(stored);    // u"secret"
//
// Reading: a value in the protected form that this user's key cannot open
// (a project file copied from another user, or damaged) reads as empty; a
// value not in the protected form (a file that holds it in clear text) is
// the password itself. An empty password is stored as the empty text.
#include <filesystem>
#include <optional>
#include <string>

namespace tarnwick {

inline constexpr std::u16string_view kProtectedPrefix = u"TWPP1:";

// The protected form; nullopt when the per-user key cannot be made or read
// (the password is then not stored at all, never in clear).
std::optional<std::u16string> protectPassword(const std::u16string& plain);
std::u16string unprotectPassword(const std::u16string& stored);

// Where the key lives.
std::filesystem::path passwordKeyPath();

}  // namespace tarnwick
