#pragma once
// ICU's internationalisation library (regular expressions, date formats),
// loaded when a wildcard search or a log line first needs it rather than
// linked: most runs need neither, and loading it costs every start of the
// programs its relocations and page faults. Used through ICU's C interface,
// whose functions can be looked up by name.
//
//   const IcuI18nLibrary& icu = icuI18nLibrary();   // !icu.loaded: icu.error says why
//   URegularExpression* re = icu.functions.uregex_open(...);
//
// ICU renames every function after its version (uregex_open is a macro for
// uregex_open_72), so the members carry the versioned names too and the
// lookups ask for them. Nothing may call these functions by their own name
// outside decltype.
#include <unicode/udat.h>
#include <unicode/uregex.h>
#include <unicode/uvernum.h>

#include "base/LibraryLoader.h"

namespace tarnwick {

// The library of the ICU the programs were built with (same major version).
inline constexpr const char* kIcuI18nLibraryFile = "libicui18n.so." TARNWICK_LIBRARY_STRINGIFY(U_ICU_VERSION_MAJOR_NUM);
inline constexpr const char* kIcuI18nPackage = "libicu" TARNWICK_LIBRARY_STRINGIFY(U_ICU_VERSION_MAJOR_NUM);

// Every function used, each a member named as the (versioned) function.
#define TARNWICK_ICU_I18N_FUNCTIONS(X) \
    X(uregex_open)                     \
    X(uregex_clone)                    \
    X(uregex_close)                    \
    X(uregex_setUText)                 \
    X(uregex_setTimeLimit)             \
    X(uregex_setStackLimit)            \
    X(uregex_setMatchCallback)         \
    X(uregex_useTransparentBounds)     \
    X(uregex_useAnchoringBounds)       \
    X(uregex_setRegion64)              \
    X(uregex_findNext)                 \
    X(uregex_start64)                  \
    X(uregex_end64)                    \
    X(udat_open)                       \
    X(udat_format)                     \
    X(udat_close)

struct IcuI18nFunctions {
    TARNWICK_ICU_I18N_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_ICU_I18N_FUNCTIONS)
};

using IcuI18nLibrary = LoadedLibrary<IcuI18nFunctions>;

// Opens the library file and resolves every function; tests name other files.
IcuI18nLibrary loadIcuI18nLibrary(const char* file);

// kIcuI18nLibraryFile, loaded once per process (safe from any thread).
const IcuI18nLibrary& icuI18nLibrary();

}  // namespace tarnwick
