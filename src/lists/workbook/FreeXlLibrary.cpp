#include "lists/workbook/FreeXlLibrary.h"

namespace tarnwick::workbook {

FreeXlLibrary loadFreeXlLibrary(const char* file) {
    LibraryLoader loader(file);
    FreeXlFunctions f;
#define TARNWICK_FREEXL_RESOLVE(name) loader.resolve(#name, f.name);
    TARNWICK_FREEXL_FUNCTIONS(TARNWICK_FREEXL_RESOLVE)
#undef TARNWICK_FREEXL_RESOLVE
    return loader.result(f, "Excel 97-2003 workbooks (.xls) are read with", kFreeXlPackage);
}

const FreeXlLibrary& freeXlLibrary() {
    return loadOnce(&loadFreeXlLibrary, kFreeXlLibraryFile);
}

}  // namespace tarnwick::workbook
