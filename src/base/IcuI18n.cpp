#include "base/IcuI18n.h"

namespace tarnwick {

IcuI18nLibrary loadIcuI18nLibrary(const char* file) {
    LibraryLoader loader(file);
    IcuI18nFunctions f;
#define TARNWICK_ICU_RESOLVE(name) loader.resolve(TARNWICK_ICU_STRINGIFY(name), f.name);
    TARNWICK_ICU_I18N_FUNCTIONS(TARNWICK_ICU_RESOLVE)
#undef TARNWICK_ICU_RESOLVE
    return loader.result(f, "Wildcard searches and the error log's dates need", kIcuI18nPackage);
}

const IcuI18nLibrary& icuI18nLibrary() {
    return loadOnce(&loadIcuI18nLibrary, kIcuI18nLibraryFile);
}

}  // namespace tarnwick
