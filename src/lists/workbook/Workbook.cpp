/*
 * Dispatches the reading and writing of a list file by Format. openFirstSheet reads through
 * readFirstSheet: .xls goes to the reader of XlsReader.h after an access check, while .xlsx and
 * text files are read whole with readWholeFile under a size bound and then parsed. openFirstSheet
 * then rejects a sheet whose total text exceeds kMaxSheetTextUnits. saveSheet encodes the sheet
 * and replaces the target file atomically, except for .xlsx, which writeXlsx writes itself.
 */
#include "lists/workbook/Workbook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/AtomicFile.h"
#include "lists/workbook/TextTable.h"
#include "lists/workbook/XlsReader.h"
#include "lists/workbook/XlsWriter.h"
#include "lists/workbook/XlsxReader.h"
#include "lists/workbook/XlsxWriter.h"

namespace tarnwick::workbook {
namespace {

// Read whole, then decoded to UTF-16 and split into cells: a text list of
// this size already takes several times as much memory. Its text stays
// within the sheet's bound (kMaxSheetTextUnits) in any encoding.
constexpr size_t kMaxTextFile = 128u << 20;
// The package is read whole; its parts are bounded again when inflated.
constexpr size_t kMaxWorkbookFile = 256u << 20;

// Every format but Tab gets the comma; only Csv and Tab reach this call.
char16_t separatorOf(Format format) {
    return format == Format::Tab ? u'\t' : u',';
}

}  // namespace

std::optional<WorkbookError> readWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                                           size_t maxBytes) {
    bytes.clear();
    // O_CLOEXEC keeps the descriptor from passing into any program this process executes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError(errno);
    struct stat st {};
    // Only regular files are read. A directory reports EISDIR, and a failure that left errno at 0
    // falls back to EACCES.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return systemError(err ? err : EACCES);
    }
    // The size is checked twice: here from fstat, and again while reading, since the file can grow
    // after fstat.
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        return WorkbookError{kErrWorkbook, "The file is too large to be a list file"};
    }
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return systemError(err);
        }
        if (n == 0) break;
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return WorkbookError{kErrWorkbook, "The file is too large to be a list file"};
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    return std::nullopt;
}

namespace {

std::optional<WorkbookError> readFirstSheet(const std::filesystem::path& path, Format format, Sheet& out) {
    switch (format) {
        case Format::Xls: {
            // FreeXL says little about why a file failed to open; say it here.
            if (::access(path.c_str(), R_OK) != 0) return systemError(errno);
            return readXls(path, out);
        }
        case Format::Xlsx: {
            std::vector<uint8_t> bytes;
            if (auto err = readWholeFile(path, bytes, kMaxWorkbookFile)) return err;
            return readXlsxBytes(bytes, out);
        }
        case Format::Csv:
        case Format::Tab: {
            std::vector<uint8_t> bytes;
            if (auto err = readWholeFile(path, bytes, kMaxTextFile)) return err;
            out = parseTextTable(decodeTextFile(bytes), separatorOf(format));
            return std::nullopt;
        }
    }
    return WorkbookError{kErrWorkbook, "Unknown workbook format"};
}

}  // namespace

std::optional<WorkbookError> openFirstSheet(const std::filesystem::path& path, Format format, Sheet& out) {
    // Reset first so that out never carries cells of an earlier sheet.
    out = Sheet{};
    if (auto err = readFirstSheet(path, format, out)) return err;
    if (out.textUnits() > kMaxSheetTextUnits) {
        // An oversized sheet is discarded whole rather than handed back in part.
        out = Sheet{};
        return WorkbookError{kErrWorkbook, kTooMuchListText};
    }
    return std::nullopt;
}

std::optional<WorkbookError> saveSheet(const std::filesystem::path& path, Format format, const Sheet& sheet) {
    switch (format) {
        case Format::Xls: {
            std::vector<uint8_t> bytes;
            if (auto err = encodeXls(sheet, bytes)) return err;
            return workbookError(replaceFileAtomically(path, bytes));
        }
        case Format::Xlsx:
            return writeXlsx(path, sheet);
        case Format::Csv:
        case Format::Tab:
            return workbookError(replaceFileAtomically(path, encodeTextTable(sheet, separatorOf(format))));
    }
    return WorkbookError{kErrWorkbook, "Unknown workbook format"};
}

}  // namespace tarnwick::workbook
