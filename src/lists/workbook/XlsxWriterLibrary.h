#pragma once
// libxlsxwriter, loaded when a workbook is first written rather than linked:
// it pulls OpenSSL's libcrypto in with it, and loading both costs every start
// of the programs a few milliseconds that a run which writes no workbook
// never gets back.
//
//   const XlsxWriterLibrary& lxw = xlsxWriterLibrary();   // !lxw.loaded: lxw.error says why
//   lxw_workbook* wb = lxw.functions.workbook_new_opt(path, &options);
//
// The header only gives the types; nothing may call a libxlsxwriter function
// by its own name outside decltype.
#include <xlsxwriter.h>

#include <string>

#include "base/LibraryLoader.h"

namespace tarnwick::workbook {

inline constexpr const char* kXlsxWriterLibraryFile = "libxlsxwriter.so.4";
inline constexpr const char* kXlsxWriterPackage = "libxlsxwriter4";

// Every function the workbook writer uses, each a member named as the function.
#define TARNWICK_XLSXWRITER_FUNCTIONS(X) \
    X(lxw_strerror)                      \
    X(workbook_new_opt)                  \
    X(workbook_add_worksheet)            \
    X(workbook_close)                    \
    X(worksheet_write_boolean)           \
    X(worksheet_write_number)            \
    X(worksheet_write_string)

struct XlsxWriterFunctions {
    TARNWICK_XLSXWRITER_FUNCTIONS(TARNWICK_LIBRARY_FUNCTION)
    TARNWICK_LIBRARY_RESOLVER(TARNWICK_XLSXWRITER_FUNCTIONS)
};

using XlsxWriterLibrary = LoadedLibrary<XlsxWriterFunctions>;

// Opens the library file and resolves every function; a file that is missing
// or lacks a function gives a library that is not loaded, with the reason.
// Tests name other files; the writer uses xlsxWriter().
XlsxWriterLibrary loadXlsxWriterLibrary(const char* file);

// kXlsxWriterLibraryFile, loaded once per process (safe from any thread).
const XlsxWriterLibrary& xlsxWriterLibrary();

}  // namespace tarnwick::workbook
