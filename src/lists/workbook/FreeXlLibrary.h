#pragma once
// FreeXL, loaded when an Excel 97-2003 workbook (.xls) is first read rather
// than linked: most runs read no such workbook, and every linked library
// costs each start of the programs its share of dynamic loading.
//
//   const FreeXlLibrary& xl = freeXlLibrary();   // !xl.loaded: xl.error says why
//   xl.functions.freexl_open(path, &handle);
//
// The header only gives the types; nothing may call a FreeXL function by its
// own name outside decltype.
#include <freexl.h>

#include "base/LibraryLoader.h"

namespace tarnwick::workbook {

inline constexpr const char* kFreeXlLibraryFile = "libfreexl.so.1";
inline constexpr const char* kFreeXlPackage = "libfreexl1";

// Every function the workbook reader uses, each a member named as the function.
#define TARNWICK_FREEXL_FUNCTIONS(X)  \
    X(freexl_open)                    \
    X(freexl_close)                   \
    X(freexl_get_info)                \
    X(freexl_select_active_worksheet) \
    X(freexl_worksheet_dimensions)    \
    X(freexl_get_cell_value)

struct FreeXlFunctions {
    TARNWICK_FREEXL_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_FREEXL_FUNCTIONS)
};

using FreeXlLibrary = LoadedLibrary<FreeXlFunctions>;

// Opens the library file and resolves every function; tests name other files.
FreeXlLibrary loadFreeXlLibrary(const char* file);

// kFreeXlLibraryFile, loaded once per process (safe from any thread).
const FreeXlLibrary& freeXlLibrary();

}  // namespace tarnwick::workbook
