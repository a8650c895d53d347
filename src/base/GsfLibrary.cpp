/*
 * Builds libgsf's function table on demand: loadGsfLibrary opens a named file each call,
 * gsfLibrary caches the first result process-wide.
 */
#include "base/GsfLibrary.h"

#include "base/LibraryLoader.h"

namespace tarnwick {

GsfLibrary loadGsfLibrary(const char* file) {
    return loadLibrary<GsfFunctions>(file, "Compound files (encrypted documents, Excel 97-2003 workbooks) need",
                                     kGsfPackage);
}

const GsfLibrary& gsfLibrary() {
    return loadOnce(&loadGsfLibrary, kGsfLibraryFile);
}

}  // namespace tarnwick
