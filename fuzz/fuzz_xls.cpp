// Fuzzes the .xls reading done in this process: the compound file (libgsf)
// and our pass over the workbook records (shared strings, logical cells).
// FreeXL itself runs in a child process in the product (readXls), where its
// faults cost an error and not the program; it is left out here, or every
// run would stop on its known memory errors.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "lists/workbook/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("fuzz.xls", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        // Cells as FreeXL would have left them, so that every correction has a cell to correct.
        tarnwick::workbook::Sheet sheet;
        for (uint32_t r = 1; r <= 24; ++r)
            for (uint32_t c = 1; c <= 20; ++c) sheet.setNumber(r, c, 1);
        tarnwick::workbook::restoreFromRecords("/proc/self/fd/" + std::to_string(fd), sheet);
    }
    ::close(fd);
    return 0;
}
