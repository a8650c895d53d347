#include "word/crypto/OpenSslLibrary.h"

#include <mutex>

#include "base/LibraryLoader.h"
#include "word/EngineError.h"

namespace tarnwick::word::crypto {

OpenSslLibrary loadOpenSslLibrary(const char* file) {
    OpenSslLibrary lib;
    LibraryLoader loader(file);
#define TARNWICK_OPENSSL_RESOLVE(name) loader.resolve(#name, lib.functions.name);
    TARNWICK_OPENSSL_FUNCTIONS(TARNWICK_OPENSSL_RESOLVE)
#undef TARNWICK_OPENSSL_RESOLVE
    if (const std::string why = loader.finish(); !why.empty()) {
        lib.functions = {};
        lib.error = LibraryLoader::unavailable("Encrypted documents and workbooks need", file, kOpenSslPackage, why);
        return lib;
    }
    lib.loaded = true;
    return lib;
}

const OpenSslFunctions& openSsl() {
    static std::once_flag once;
    static OpenSslLibrary library;
    std::call_once(once, [] { library = loadOpenSslLibrary(kOpenSslLibraryFile); });
    if (!library.loaded) throw EngineError(kErrGeneric, library.error);
    return library.functions;
}

}  // namespace tarnwick::word::crypto
