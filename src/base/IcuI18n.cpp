/*
 * loadIcuI18nLibrary resolves ICU's date and regex functions from a given file each call;
 * icuI18nLibrary caches one process-wide result.
 */
#include "base/IcuI18n.h"

namespace tarnwick {

IcuI18nLibrary loadIcuI18nLibrary(const char* file) {
    return loadLibrary<IcuI18nFunctions>(file, "Wildcard searches and the error log's dates need", kIcuI18nPackage);
}

const IcuI18nLibrary& icuI18nLibrary() {
    return loadOnce(&loadIcuI18nLibrary, kIcuI18nLibraryFile);
}

}  // namespace tarnwick
