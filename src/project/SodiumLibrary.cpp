/*
 * Resolves the libsodium functions from a named file, and keeps one shared load of the default
 * file for the process.
 */
#include "project/SodiumLibrary.h"

namespace tarnwick {

SodiumLibrary loadSodiumLibrary(const char* file) {
    return loadLibrary<SodiumFunctions>(file, "Passwords kept in a project need", kSodiumPackage);
}

const SodiumLibrary& sodiumLibrary() {
    return loadOnce(&loadSodiumLibrary, kSodiumLibraryFile);
}

}  // namespace tarnwick
