#include "lists/workbook/XlsxWriterLibrary.h"

#include <mutex>

#include "base/LibraryLoader.h"

namespace tarnwick::workbook {

XlsxWriterLibrary loadXlsxWriterLibrary(const char* file) {
    XlsxWriterLibrary lib;
    LibraryLoader loader(file);
#define TARNWICK_XLSXWRITER_RESOLVE(name) loader.resolve(#name, lib.functions.name);
    TARNWICK_XLSXWRITER_FUNCTIONS(TARNWICK_XLSXWRITER_RESOLVE)
#undef TARNWICK_XLSXWRITER_RESOLVE
    if (const std::string why = loader.finish(); !why.empty()) {
        lib.functions = {};
        lib.error =
            LibraryLoader::unavailable("Excel workbooks (.xlsx) are written with", file, kXlsxWriterPackage, why);
        return lib;
    }
    lib.loaded = true;
    return lib;
}

const XlsxWriterLibrary& xlsxWriterLibrary() {
    static std::once_flag once;
    static XlsxWriterLibrary library;
    std::call_once(once, [] { library = loadXlsxWriterLibrary(kXlsxWriterLibraryFile); });
    return library;
}

}  // namespace tarnwick::workbook
