#include "word/crypto/OpenSslLibrary.h"

#include "base/LibraryLoader.h"
#include "word/EngineError.h"

namespace tarnwick::word::crypto {

OpenSslLibrary loadOpenSslLibrary(const char* file) {
    LibraryLoader loader(file);
    OpenSslFunctions f;
#define TARNWICK_OPENSSL_RESOLVE(name) loader.resolve(#name, f.name);
    TARNWICK_OPENSSL_FUNCTIONS(TARNWICK_OPENSSL_RESOLVE)
#undef TARNWICK_OPENSSL_RESOLVE
    return loader.result(f, "Encrypted documents and workbooks need", kOpenSslPackage);
}

const OpenSslFunctions& openSsl() {
    const OpenSslLibrary& library = loadOnce(&loadOpenSslLibrary, kOpenSslLibraryFile);
    if (!library.loaded) throw EngineError(kErrGeneric, library.error);
    return library.functions;
}

}  // namespace tarnwick::word::crypto
