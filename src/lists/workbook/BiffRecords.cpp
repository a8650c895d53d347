/*
 * Corrects cells of a sheet already read from an .xls file, using the file's own records. It walks
 * the compound file's workbook stream record by record. The globals give the first sheet's offset
 * and the SST with its CONTINUE records, which SstReader decodes across segment boundaries. In
 * that sheet, BOOLERR records turn existing number cells into logicals, and LABELSST records
 * rewrite existing cells with their shared strings. A malformed part stops the walk and leaves the
 * remaining cells as they are.
 */
#include "lists/workbook/BiffRecords.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/CompoundFile.h"
#include "base/LittleEndian.h"

namespace tarnwick::workbook {
namespace {

// The workbook stream of the compound file ("Workbook" in BIFF8, "Book" in
// BIFF5); empty when there is none to be read.
std::string workbookStream(std::string_view fileBytes) {
    std::vector<CompoundEntry> entries;
    // A true result from readCompoundFile is taken as failure; the empty stream then stops
    // restoreFromRecords at its first record.
    if (readCompoundFile(fileBytes, entries)) return {};
    for (const char* name : {"Workbook", "Book"})
        if (const CompoundEntry* stream = findCompoundEntry(entries, {name}); stream && !stream->storage)
            return stream->data;
    return {};
}

// The shared-string table of a BIFF8 workbook: the SST record and the
// CONTINUE records after it, read as one sequence of segments. A string's
// characters may run on into the next segment, which then begins with a new
// option byte; its formatting runs and phonetic block run on without one.
class SstReader {
public:
    explicit SstReader(std::vector<std::pair<size_t, size_t>> segments, std::string_view bytes)
        : mSegments(std::move(segments)), mBytes(bytes) {}

    // All strings, or nullopt when the table does not hold what it announces.
    std::optional<std::vector<std::u16string>> read() {
        uint32_t total = 0, unique = 0;
        // Only the unique count drives the loop; total is read to step past it.
        if (!u32(total) || !u32(unique)) return std::nullopt;
        std::vector<std::u16string> strings;
        for (uint32_t i = 0; i < unique; ++i) {
            // A string that starts a new segment begins with its own header, with no extra option
            // byte before it.
            if (atSegmentEnd() && !nextSegment()) return std::nullopt;
            uint16_t cch = 0;
            uint8_t flags = 0;
            if (!u16(cch) || !u8(flags)) return std::nullopt;
            uint16_t runs = 0;
            uint32_t ext = 0;
            // 0x08 announces a formatting-run count and 0x04 a phonetic block size, read in that
            // order after the option byte.
            if ((flags & 0x08) && !u16(runs)) return std::nullopt;
            if ((flags & 0x04) && !u32(ext)) return std::nullopt;
            bool high = flags & 0x01;
            std::u16string text;
            text.reserve(cch);
            // When characters run on, the next segment's first byte is a new option byte, which
            // may switch between 8-bit and 16-bit characters mid-string.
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
            // Four bytes per formatting run plus the phonetic block are skipped across segments
            // without option bytes; 64 bits hold 65535 times 4 plus 2^32-1.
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
        // The segment's start in the stream plus the offset within the segment.
        v = static_cast<uint8_t>(mBytes[mSegments[mSegment].first + mOffset++]);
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
    std::string_view mBytes;
    size_t mSegment = 0;
    size_t mOffset = 0;
};

}  // namespace

void restoreFromRecords(std::string_view fileBytes, Sheet& sheet) {
    constexpr uint16_t kBof = 0x0809, kEof = 0x000A, kBoundSheet = 0x0085, kBoolErr = 0x0205, kSst = 0x00FC,
                       kContinue = 0x003C, kLabelSst = 0x00FD;
    const std::string b = workbookStream(fileBytes);
    size_t pos = 0;
    // A record is a 2-byte type and a 2-byte length followed by the body; a record running past
    // the stream's end ends the walk.
    auto next = [&](uint16_t& type, size_t& body, size_t& length) {
        if (pos + 4 > b.size()) return false;
        type = readLe16(b, pos);
        length = readLe16(b, pos + 2);
        body = pos + 4;
        if (body + length > b.size()) return false;
        pos = body + length;
        return true;
    };
    uint16_t type = 0;
    size_t body = 0, length = 0;
    if (!next(type, body, length) || type != kBof || length < 2) return;
    // The version word 0x0600 in the first BOF marks BIFF8, the only form read with an SST.
    const bool biff8 = readLe16(b, body) == 0x0600;

    // Globals: the first sheet's position and the shared strings.
    std::optional<uint32_t> firstSheet;
    std::vector<std::pair<size_t, size_t>> sstSegments;
    bool inSst = false;
    while (next(type, body, length) && type != kEof) {
        // The first BOUNDSHEET's first four bytes give the stream offset of that sheet's BOF.
        if (type == kBoundSheet && length >= 4 && !firstSheet) firstSheet = readLe32(b, body);
        // Only the first SST is taken; CONTINUE records join it only while they follow it without
        // a break, and any other record ends it.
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
        // A table that fails to read leaves haveStrings false: LABELSST records are then skipped,
        // while booleans are still restored.
        if (auto read = SstReader(std::move(sstSegments), b).read()) {
            strings = std::move(*read);
            haveStrings = true;
        }
    }

    if (!firstSheet || *firstSheet >= b.size()) return;
    pos = *firstSheet;
    if (!next(type, body, length) || type != kBof) return;
    // depth follows nested BOF/EOF substreams; only records at depth 1 belong to the sheet itself.
    int depth = 1;
    while (depth > 0 && next(type, body, length)) {
        if (type == kBof) {
            ++depth;
        } else if (type == kEof) {
            --depth;
        } else if (depth != 1) {
            continue;
        } else if (type == kBoolErr && length >= 8 && static_cast<uint8_t>(b[body + 7]) == 0) {
            // BIFF rows and columns count from 0, the sheet's from 1.
            const uint32_t row = readLe16(b, body) + 1u;
            const uint32_t column = readLe16(b, body + 2) + 1u;
            const CellValue* c = sheet.cell(row, column);
            if (c && c->type == CellType::Number) sheet.setLogical(row, column, b[body + 6] != 0);
        } else if (type == kLabelSst && haveStrings && length >= 10) {
            const uint32_t row = readLe16(b, body) + 1u;
            const uint32_t column = readLe16(b, body + 2) + 1u;
            const uint32_t index = readLe32(b, body + 6);
            // An index past the table or a cell the sheet lacks is passed over.
            if (index < strings.size() && sheet.cell(row, column)) sheet.setText(row, column, strings[index]);
        }
    }
}

}  // namespace tarnwick::workbook
