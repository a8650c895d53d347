#include "lists/workbook/XlsxWriterLibrary.h"

#include "base/LibraryLoader.h"

namespace tarnwick::workbook {

XlsxWriterLibrary loadXlsxWriterLibrary(const char* file) {
    LibraryLoader loader(file);
    XlsxWriterFunctions f;
#define TARNWICK_XLSXWRITER_RESOLVE(name) loader.resolve(#name, f.name);
    TARNWICK_XLSXWRITER_FUNCTIONS(TARNWICK_XLSXWRITER_RESOLVE)
#undef TARNWICK_XLSXWRITER_RESOLVE
    return loader.result(f, "Excel workbooks (.xlsx) are written with", kXlsxWriterPackage);
}

const XlsxWriterLibrary& xlsxWriterLibrary() {
    return loadOnce(&loadXlsxWriterLibrary, kXlsxWriterLibraryFile);
}

}  // namespace tarnwick::workbook
