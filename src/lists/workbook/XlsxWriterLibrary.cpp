/*
 * Loads libxlsxwriter's function table from a named file, and from the default file only once per
 * process through loadOnce.
 */
#include "lists/workbook/XlsxWriterLibrary.h"

#include "base/LibraryLoader.h"

namespace tarnwick::workbook {

XlsxWriterLibrary loadXlsxWriterLibrary(const char* file) {
    return loadLibrary<XlsxWriterFunctions>(file, "Excel workbooks (.xlsx) are written with", kXlsxWriterPackage);
}

const XlsxWriterLibrary& xlsxWriterLibrary() {
    return loadOnce(&loadXlsxWriterLibrary, kXlsxWriterLibraryFile);
}

}  // namespace tarnwick::workbook
