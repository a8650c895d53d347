#pragma once
// libsodium, loaded when a stored password is first sealed or opened rather
// than linked: most runs handle no stored password, and every linked library
// costs each start of the programs its share of dynamic loading.
//
//   const SodiumLibrary& na = sodiumLibrary();   // !na.loaded: na.error says why
//   na.functions.randombytes_buf(buffer, size);
//
// The header only gives the types and constants; nothing may call a
// libsodium function by its own name outside decltype.
#include <sodium.h>

#include "base/LibraryLoader.h"

namespace tarnwick {

inline constexpr const char* kSodiumLibraryFile = "libsodium.so.23";
inline constexpr const char* kSodiumPackage = "libsodium23";

// Every function the password protection uses, each a member named as the function.
#define TARNWICK_SODIUM_FUNCTIONS(X) \
    X(sodium_init)                   \
    X(sodium_memzero)                \
    X(sodium_bin2base64)             \
    X(sodium_base642bin)             \
    X(randombytes_buf)               \
    X(crypto_secretbox_easy)         \
    X(crypto_secretbox_open_easy)

struct SodiumFunctions {
    TARNWICK_SODIUM_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_SODIUM_FUNCTIONS)
};

using SodiumLibrary = LoadedLibrary<SodiumFunctions>;

// Opens the library file and resolves every function; tests name other files.
SodiumLibrary loadSodiumLibrary(const char* file);

// kSodiumLibraryFile, loaded once per process (safe from any thread).
const SodiumLibrary& sodiumLibrary();

}  // namespace tarnwick
