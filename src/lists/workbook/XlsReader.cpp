#include "lists/workbook/XlsReader.h"

#include "base/GsfSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "base/Utf.h"
#include "lists/workbook/FreeXlLibrary.h"

namespace tarnwick::workbook {
namespace {

class FreeXlHandle {
public:
    explicit FreeXlHandle(const FreeXlFunctions& xl) : mXl(xl) {}
    ~FreeXlHandle() {
        if (mHandle) mXl.freexl_close(mHandle);
    }
    const void** out() { return &mHandle; }
    const void* get() const { return mHandle; }

private:
    const FreeXlFunctions& mXl;
    const void* mHandle = nullptr;
};

WorkbookError freexlError(int code) {
    if (code == FREEXL_INSUFFICIENT_MEMORY) return {kErrOutOfMemory, "Out of memory"};
    if (code == FREEXL_FILE_NOT_FOUND) return {kErrFileNotFound, "File not found"};
    return {kErrWorkbook, "The file is not a readable Excel workbook (FreeXL error " + std::to_string(code) + ")"};
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return le16(b, at) | (static_cast<uint32_t>(le16(b, at + 2)) << 16);
}

// The workbook stream of the compound file ("Workbook" in BIFF8, "Book" in BIFF5).
// Nothing when libgsf cannot be loaded (readXls has said so already).
std::vector<uint8_t> workbookStream(const std::filesystem::path& path) {
    constexpr gsf_off_t kMaxStream = 256 << 20;
    const GsfFunctions* loaded = ensureGsfReady();
    if (loaded == nullptr) return {};
    const GsfFunctions& gsf = *loaded;
    GsfPtr<GsfInput> input = gsf.own(gsf.gsf_input_stdio_new(path.c_str(), nullptr));
    if (!input) return {};
    GsfPtr<GsfInfile> ole = gsf.own(gsf.gsf_infile_msole_new(input.get(), nullptr));
    if (!ole) return {};
    GsfPtr<GsfInput> stream = gsf.own(gsf.gsf_infile_child_by_name(ole.get(), "Workbook"));
    if (!stream) stream.reset(gsf.gsf_infile_child_by_name(ole.get(), "Book"));
    if (!stream) return {};
    const gsf_off_t size = gsf.gsf_input_size(stream.get());
    if (size <= 0 || size > kMaxStream) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!gsf.gsf_input_read(stream.get(), bytes.size(), bytes.data())) return {};
    return bytes;
}

// The shared-string table of a BIFF8 workbook: the SST record and the
// CONTINUE records after it, read as one sequence of segments. A string's
// characters may run on into the next segment, which then begins with a new
// option byte; its formatting runs and phonetic block run on without one.
class SstReader {
public:
    explicit SstReader(std::vector<std::pair<size_t, size_t>> segments, const std::vector<uint8_t>& bytes)
        : mSegments(std::move(segments)), mBytes(bytes) {}

    // All strings, or nullopt when the table does not hold what it announces.
    std::optional<std::vector<std::u16string>> read() {
        uint32_t total = 0, unique = 0;
        if (!u32(total) || !u32(unique)) return std::nullopt;
        std::vector<std::u16string> strings;
        for (uint32_t i = 0; i < unique; ++i) {
            if (atSegmentEnd() && !nextSegment()) return std::nullopt;
            uint16_t cch = 0;
            uint8_t flags = 0;
            if (!u16(cch) || !u8(flags)) return std::nullopt;
            uint16_t runs = 0;
            uint32_t ext = 0;
            if ((flags & 0x08) && !u16(runs)) return std::nullopt;
            if ((flags & 0x04) && !u32(ext)) return std::nullopt;
            bool high = flags & 0x01;
            std::u16string text;
            text.reserve(cch);
            while (text.size() < cch) {
                if (atSegmentEnd()) {
                    if (!nextSegment() || !u8(flags)) return std::nullopt;
                    high = flags & 0x01;
                    continue;
                }
                if (high) {
                    uint16_t c = 0;
                    if (!u16(c)) return std::nullopt;
                    text.push_back(static_cast<char16_t>(c));
                } else {
                    uint8_t c = 0;
                    if (!u8(c)) return std::nullopt;
                    text.push_back(c);
                }
            }
            if (!skip(4ull * runs + ext)) return std::nullopt;
            strings.push_back(std::move(text));
        }
        return strings;
    }

private:
    bool atSegmentEnd() const { return mSegment >= mSegments.size() || mOffset >= mSegments[mSegment].second; }
    bool nextSegment() {
        if (mSegment + 1 >= mSegments.size()) return false;
        ++mSegment;
        mOffset = 0;
        return true;
    }
    bool u8(uint8_t& v) {
        while (atSegmentEnd())
            if (!nextSegment()) return false;
        v = mBytes[mSegments[mSegment].first + mOffset++];
        return true;
    }
    bool u16(uint16_t& v) {
        uint8_t a = 0, b = 0;
        if (!u8(a) || !u8(b)) return false;
        v = static_cast<uint16_t>(a | (b << 8));
        return true;
    }
    bool u32(uint32_t& v) {
        uint16_t a = 0, b = 0;
        if (!u16(a) || !u16(b)) return false;
        v = a | (static_cast<uint32_t>(b) << 16);
        return true;
    }
    bool skip(uint64_t n) {
        while (n > 0) {
            while (atSegmentEnd())
                if (!nextSegment()) return false;
            const uint64_t take = std::min<uint64_t>(n, mSegments[mSegment].second - mOffset);
            mOffset += static_cast<size_t>(take);
            n -= take;
        }
        return true;
    }

    std::vector<std::pair<size_t, size_t>> mSegments;  // start and length in the stream
    const std::vector<uint8_t>& mBytes;
    size_t mSegment = 0;
    size_t mOffset = 0;
};

// What FreeXL does not hand over faithfully, taken from the records of the
// workbook stream itself:
// - logical cells (FreeXL gives the integers 0 and 1): BOOLERR records;
// - texts of the shared-string table (FreeXL misreads a string that runs
//   over more than one CONTINUE record): LABELSST records.
// Anything unexpected in the stream leaves the cells as FreeXL read them.
}  // namespace

void restoreFromRecords(const std::filesystem::path& path, Sheet& sheet) {
    constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kBoolErr = 0x0205, kSst = 0x00FC,
                       kContinue = 0x003C, kLabelSst = 0x00FD;
    const auto b = workbookStream(path);
    size_t pos = 0;
    auto next = [&](uint16_t& type, size_t& body, size_t& length) {
        if (pos + 4 > b.size()) return false;
        type = le16(b, pos);
        length = le16(b, pos + 2);
        body = pos + 4;
        if (body + length > b.size()) return false;
        pos = body + length;
        return true;
    };
    uint16_t type = 0;
    size_t body = 0, length = 0;
    if (!next(type, body, length) || type != kBof || length < 2) return;
    const bool biff8 = le16(b, body) == 0x0600;

    // Globals: the first sheet's position and the shared strings.
    std::optional<uint32_t> firstSheet;
    std::vector<std::pair<size_t, size_t>> sstSegments;
    bool inSst = false;
    while (next(type, body, length) && type != kEof) {
        if (type == kBoundSheet && length >= 4 && !firstSheet) firstSheet = le32(b, body);
        if (type == kSst && sstSegments.empty()) {
            inSst = true;
            sstSegments.emplace_back(body, length);
        } else if (type == kContinue && inSst) {
            sstSegments.emplace_back(body, length);
        } else {
            inSst = false;
        }
    }
    std::vector<std::u16string> strings;
    bool haveStrings = false;
    if (biff8 && !sstSegments.empty()) {
        if (auto read = SstReader(std::move(sstSegments), b).read()) {
            strings = std::move(*read);
            haveStrings = true;
        }
    }

    if (!firstSheet || *firstSheet >= b.size()) return;
    pos = *firstSheet;
    if (!next(type, body, length) || type != kBof) return;
    int depth = 1;
    while (depth > 0 && next(type, body, length)) {
        if (type == kBof) {
            ++depth;
        } else if (type == kEof) {
            --depth;
        } else if (depth != 1) {
            continue;
        } else if (type == kBoolErr && length >= 8 && b[body + 7] == 0) {
            const uint32_t row = le16(b, body) + 1u;
            const uint32_t column = le16(b, body + 2) + 1u;
            const CellValue* c = sheet.cell(row, column);
            if (c && c->type == CellType::Number) sheet.setLogical(row, column, b[body + 6] != 0);
        } else if (type == kLabelSst && haveStrings && length >= 10) {
            const uint32_t row = le16(b, body) + 1u;
            const uint32_t column = le16(b, body + 2) + 1u;
            const uint32_t index = le32(b, body + 6);
            if (index < strings.size() && sheet.cell(row, column)) sheet.setText(row, column, strings[index]);
        }
    }
}

std::optional<WorkbookError> readXlsInProcess(const std::filesystem::path& path, Sheet& out) {
    out = Sheet{};
    const FreeXlLibrary& library = freeXlLibrary();
    if (!library.loaded) return WorkbookError{kErrWorkbook, library.error};
    const FreeXlFunctions& xl = library.functions;
    FreeXlHandle handle(xl);
    if (int rc = xl.freexl_open(path.c_str(), handle.out()); rc != FREEXL_OK) return freexlError(rc);

    unsigned int info = 0;
    if (xl.freexl_get_info(handle.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return WorkbookError{kErrWorkbook, "The workbook is protected by a password"};
    if (xl.freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return WorkbookError{kErrWorkbook, "The workbook holds no worksheet"};
    if (int rc = xl.freexl_select_active_worksheet(handle.get(), 0); rc != FREEXL_OK) return freexlError(rc);

    unsigned int rows = 0;
    unsigned short columns = 0;
    if (int rc = xl.freexl_worksheet_dimensions(handle.get(), &rows, &columns); rc != FREEXL_OK) return freexlError(rc);

    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (int rc = xl.freexl_get_cell_value(handle.get(), r, c, &value); rc != FREEXL_OK) return freexlError(rc);
            const uint32_t row = r + 1;
            const uint32_t column = c + 1u;
            switch (value.type) {
                case FREEXL_CELL_INT:
                    out.setNumber(row, column, value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    out.setNumber(row, column, value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    out.setText(row, column, value.value.text_value ? text::fromUtf8(value.value.text_value) : u"");
                    break;
                default:
                    break;
            }
        }
    }
    return std::nullopt;
}

namespace {

// What the reading process hands back: a stream of tagged items.
enum : uint8_t { kItemEnd = 0, kItemError = 1, kItemText = 2, kItemNumber = 3 };

class Writer {
public:
    void u8(uint8_t v) { data.push_back(v); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) data.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t> data;
};

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& d) : mData(d) {}
    bool u8(uint8_t& v) {
        if (mPos + 1 > mData.size()) return false;
        v = mData[mPos++];
        return true;
    }
    bool u32(uint32_t& v) {
        if (mPos + 4 > mData.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mData[mPos++]) << (8 * i);
        return true;
    }
    bool u64(uint64_t& v) {
        if (mPos + 8 > mData.size()) return false;
        v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(mData[mPos++]) << (8 * i);
        return true;
    }
    size_t remaining() const { return mData.size() - mPos; }

private:
    const std::vector<uint8_t>& mData;
    size_t mPos = 0;
};

std::vector<uint8_t> serialise(const std::optional<WorkbookError>& err, const Sheet& sheet) {
    Writer w;
    if (err) {
        w.u8(kItemError);
        w.u64(static_cast<uint64_t>(err->number));
        w.u32(static_cast<uint32_t>(err->description.size()));
        w.data.insert(w.data.end(), err->description.begin(), err->description.end());
    } else {
        for (const auto& [row, cells] : sheet.rows()) {
            for (const auto& [column, value] : cells) {
                if (value.type == CellType::Text) {
                    w.u8(kItemText);
                    w.u32(row);
                    w.u32(column);
                    w.u32(static_cast<uint32_t>(value.text.size()));
                    for (char16_t c : value.text) {
                        w.u8(static_cast<uint8_t>(c & 0xFF));
                        w.u8(static_cast<uint8_t>(c >> 8));
                    }
                } else if (value.type == CellType::Number) {
                    uint64_t bits;
                    std::memcpy(&bits, &value.number, sizeof bits);
                    w.u8(kItemNumber);
                    w.u32(row);
                    w.u32(column);
                    w.u64(bits);
                }
            }
        }
    }
    w.u8(kItemEnd);
    return std::move(w.data);
}

const WorkbookError kReaderFailed{kErrWorkbook, "The file is not a readable Excel workbook (the reader failed on it)"};

std::optional<WorkbookError> deserialise(const std::vector<uint8_t>& data, Sheet& out) {
    Reader r(data);
    for (;;) {
        uint8_t tag = 0;
        if (!r.u8(tag)) return kReaderFailed;
        if (tag == kItemEnd) return std::nullopt;
        if (tag == kItemError) {
            uint64_t number = 0;
            uint32_t length = 0;
            if (!r.u64(number) || !r.u32(length) || length > r.remaining()) return kReaderFailed;
            WorkbookError err{static_cast<long>(number), {}};
            for (uint32_t i = 0; i < length; ++i) {
                uint8_t c = 0;
                r.u8(c);
                err.description.push_back(static_cast<char>(c));
            }
            return err;
        }
        uint32_t row = 0, column = 0;
        if (!r.u32(row) || !r.u32(column)) return kReaderFailed;
        if (tag == kItemText) {
            uint32_t length = 0;
            if (!r.u32(length) || length > r.remaining() / 2) return kReaderFailed;
            std::u16string t(length, u'\0');
            for (auto& c : t) {
                uint8_t lo = 0, hi = 0;
                r.u8(lo);
                r.u8(hi);
                c = static_cast<char16_t>(lo | (hi << 8));
            }
            out.setText(row, column, std::move(t));
        } else if (tag == kItemNumber) {
            uint64_t bits = 0;
            if (!r.u64(bits)) return kReaderFailed;
            double v;
            std::memcpy(&v, &bits, sizeof v);
            out.setNumber(row, column, v);
        } else {
            return kReaderFailed;
        }
    }
}

}  // namespace

// FreeXL runs in a child process: a workbook that makes it crash or hang
// (it does crash on some valid files with long shared strings, and on
// damaged ones) costs the import an error, never the program.
std::optional<WorkbookError> readXls(const std::filesystem::path& path, Sheet& out) {
    constexpr int kTimeoutMs = 60000;
    out = Sheet{};
    // The corrections after FreeXL's read need libgsf; without it the cells
    // would come in wrong, so the import fails, saying what to install.
    if (ensureGsfReady() == nullptr) return WorkbookError{kErrWorkbook, gsfLibrary().error};
    // FreeXL is loaded here, before the fork: loading a library in a child
    // of a process with threads can deadlock on a lock another thread held.
    if (const FreeXlLibrary& xl = freeXlLibrary(); !xl.loaded) return WorkbookError{kErrWorkbook, xl.error};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return WorkbookError{kErrOutOfMemory, "Out of memory"};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return WorkbookError{kErrOutOfMemory, "Out of memory"};
    }
    if (pid == 0) {
        ::close(fds[0]);
        Sheet sheet;
        const auto err = readXlsInProcess(path, sheet);
        const auto data = serialise(err, sheet);
        size_t done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(fds[1], data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(1);
            done += static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::vector<uint8_t> data;
    bool timedOut = false;
    uint8_t buf[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = true;
            break;
        }
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return kReaderFailed;
    if (auto err = deserialise(data, out)) {
        out = Sheet{};
        return err;
    }
    restoreFromRecords(path, out);
    return std::nullopt;
}

}  // namespace tarnwick::workbook
