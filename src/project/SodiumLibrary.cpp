#include "project/SodiumLibrary.h"

namespace tarnwick {

SodiumLibrary loadSodiumLibrary(const char* file) {
    LibraryLoader loader(file);
    SodiumFunctions f;
#define TARNWICK_SODIUM_RESOLVE(name) loader.resolve(#name, f.name);
    TARNWICK_SODIUM_FUNCTIONS(TARNWICK_SODIUM_RESOLVE)
#undef TARNWICK_SODIUM_RESOLVE
    return loader.result(f, "Passwords kept in a project need", kSodiumPackage);
}

const SodiumLibrary& sodiumLibrary() {
    return loadOnce(&loadSodiumLibrary, kSodiumLibraryFile);
}

}  // namespace tarnwick
