#pragma once
// OpenSSL's libcrypto, loaded when a document's encryption is first touched
// rather than linked: it is among the costliest libraries to load, and most
// runs open no encrypted document.
//
//   const OpenSslFunctions& ssl = openSsl();   // throws EngineError when missing
//   EVP_MD_CTX* ctx = ssl.EVP_MD_CTX_new();
//
// The headers only give the types; nothing may call an OpenSSL function by
// its own name outside decltype.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <string>

#include "base/LibraryLoader.h"

namespace tarnwick::word::crypto {

inline constexpr const char* kOpenSslLibraryFile = "libcrypto.so.3";
inline constexpr const char* kOpenSslPackage = "libssl3";

// Every function the engine uses, each a member named as the function.
#define TARNWICK_OPENSSL_FUNCTIONS(X)   \
    X(CRYPTO_memcmp)                    \
    X(OSSL_PARAM_construct_end)         \
    X(OSSL_PARAM_construct_utf8_string) \
    X(RAND_bytes)                       \
    X(EVP_CIPHER_CTX_free)              \
    X(EVP_CIPHER_CTX_new)               \
    X(EVP_CIPHER_CTX_set_padding)       \
    X(EVP_CIPHER_fetch)                 \
    X(EVP_CipherFinal_ex)               \
    X(EVP_CipherInit_ex2)               \
    X(EVP_CipherUpdate)                 \
    X(EVP_DecodeBlock)                  \
    X(EVP_DigestFinal_ex)               \
    X(EVP_DigestInit_ex2)               \
    X(EVP_DigestUpdate)                 \
    X(EVP_EncodeBlock)                  \
    X(EVP_MAC_CTX_free)                 \
    X(EVP_MAC_CTX_get_mac_size)         \
    X(EVP_MAC_CTX_new)                  \
    X(EVP_MAC_fetch)                    \
    X(EVP_MAC_final)                    \
    X(EVP_MAC_init)                     \
    X(EVP_MAC_update)                   \
    X(EVP_MD_CTX_free)                  \
    X(EVP_MD_CTX_new)                   \
    X(EVP_MD_fetch)                     \
    X(EVP_MD_get0_name)                 \
    X(EVP_MD_get_size)

struct OpenSslFunctions {
    TARNWICK_OPENSSL_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_OPENSSL_FUNCTIONS)
};

using OpenSslLibrary = LoadedLibrary<OpenSslFunctions>;

// Opens the library file and resolves every function; a file that is missing
// or lacks a function gives a library that is not loaded, with the reason.
// Tests name other files; the engine uses openSsl().
OpenSslLibrary loadOpenSslLibrary(const char* file);

// kOpenSslLibraryFile, loaded once per process (safe from any thread); throws
// EngineError with the reason when it cannot be loaded.
const OpenSslFunctions& openSsl();

}  // namespace tarnwick::word::crypto
