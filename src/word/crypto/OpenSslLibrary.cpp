/*
 * Loads libcrypto on first use through loadOnce and hands out its table of resolved functions.
 * openSsl turns a failed load into an EngineError carrying the loader's reason.
 */
#include "word/crypto/OpenSslLibrary.h"

#include "base/LibraryLoader.h"
#include "word/EngineError.h"

namespace tarnwick::word::crypto {

OpenSslLibrary loadOpenSslLibrary(const char* file) {
    return loadLibrary<OpenSslFunctions>(file, "Encrypted documents and workbooks need", kOpenSslPackage);
}

const OpenSslFunctions& openSsl() {
    const OpenSslLibrary& library = loadOnce(&loadOpenSslLibrary, kOpenSslLibraryFile);
    if (!library.loaded) throw EngineError(kErrGeneric, library.error);
    return library.functions;
}

}  // namespace tarnwick::word::crypto
