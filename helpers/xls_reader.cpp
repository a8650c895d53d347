// tarnwick-xls-reader: reads the first worksheet of an .xls workbook with
// FreeXL and writes the cells, or the error, to standard output
// (src/lists/workbook/SheetTransfer.h). The programs start it for every
// .xls list they import (src/lists/workbook/XlsReader.h), so that a
// workbook that crashes or hangs FreeXL ends this process, not theirs.
// Usage: tarnwick-xls-reader <workbook path>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "lists/workbook/FreeXlReader.h"
#include "lists/workbook/SheetTransfer.h"

int main(int argc, char** argv) {
    using namespace tarnwick::workbook;
    if (argc != 2) return 2;
    Sheet sheet;
    const auto err = readWithFreeXl(argv[1], sheet);
    const std::vector<uint8_t> answer = encodeSheetTransfer(err, sheet);
    size_t done = 0;
    while (done < answer.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, answer.data() + done, answer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(1);
        done += static_cast<size_t>(n);
    }
    // The answer is out; nothing held here needs tearing down, and a
    // sanitizer build's leak check would turn FreeXL's own leaks into a
    // failed read.
    ::_exit(0);
}
