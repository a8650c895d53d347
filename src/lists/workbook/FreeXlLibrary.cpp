/*
 * Loads FreeXL on demand: loadFreeXlLibrary opens a named file and resolves its functions, and
 * freeXlLibrary keeps the default file's result.
 */
#include "lists/workbook/FreeXlLibrary.h"

namespace tarnwick::workbook {

FreeXlLibrary loadFreeXlLibrary(const char* file) {
    return loadLibrary<FreeXlFunctions>(file, "Excel 97-2003 workbooks (.xls) are read with", kFreeXlPackage);
}

const FreeXlLibrary& freeXlLibrary() {
    return loadOnce(&loadFreeXlLibrary, kFreeXlLibraryFile);
}

}  // namespace tarnwick::workbook
