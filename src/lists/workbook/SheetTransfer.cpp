/*
 * Turns a Sheet, or an error, into the byte stream that the .xls reader process writes, and
 * decodes that stream back. Each item is a one-byte tag followed by little-endian fields. A text
 * item carries row, column, a 32-bit unit count and the UTF-16 units. A number item carries row,
 * column and the raw 64 bits of the double. An error item carries its number and a description
 * prefixed by its byte length. Only text and number cells are encoded; logical cells are not sent.
 */
#include "lists/workbook/SheetTransfer.h"

#include <bit>

#include "base/LittleEndian.h"

namespace tarnwick::workbook {
namespace {

// Both sides of the stream must agree on these tag values.
enum : uint8_t { kItemEnd = 0, kItemError = 1, kItemText = 2, kItemNumber = 3 };

}  // namespace

const WorkbookError kReaderFailed{kErrWorkbook, "The file is not a readable Excel workbook (the reader failed on it)"};

std::vector<uint8_t> encodeSheetTransfer(const std::optional<WorkbookError>& err, const Sheet& sheet) {
    std::vector<uint8_t> out;
    // An error replaces all cells: the stream then holds only the error item and the end item.
    if (err) {
        out.push_back(kItemError);
        appendLe64(out, static_cast<uint64_t>(err->number));
        appendLe32(out, static_cast<uint32_t>(err->description.size()));
        out.insert(out.end(), err->description.begin(), err->description.end());
    } else {
        for (const auto& [row, cells] : sheet.rows()) {
            for (const auto& [column, value] : cells) {
                if (value.type == CellType::Text) {
                    out.push_back(kItemText);
                    appendLe32(out, row);
                    appendLe32(out, column);
                    appendLe32(out, static_cast<uint32_t>(value.text.size()));
                    for (char16_t c : value.text.str()) appendLe16(out, c);
                } else if (value.type == CellType::Number) {
                    out.push_back(kItemNumber);
                    appendLe32(out, row);
                    appendLe32(out, column);
                    appendLe64(out, std::bit_cast<uint64_t>(value.number));
                }
            }
        }
    }
    // Every stream closes with the end item, so a stream without it is one that was cut short.
    out.push_back(kItemEnd);
    return out;
}

std::optional<WorkbookError> decodeSheetTransfer(std::span<const uint8_t> bytes, Sheet& out) {
    LeReader r(bytes);
    for (;;) {
        uint8_t tag = 0;
        // Running out of bytes before an end item means the stream is not whole.
        if (!r.read(tag)) return kReaderFailed;
        if (tag == kItemEnd) return std::nullopt;
        if (tag == kItemError) {
            uint64_t number = 0;
            uint32_t length = 0;
            WorkbookError err{0, {}};
            if (!r.read(number) || !r.read(length) || !r.bytes(length, err.description)) return kReaderFailed;
            // The number travels as 64 bits and is narrowed back to long.
            err.number = static_cast<long>(number);
            // The error, too, counts only with the end item after it.
            if (!r.read(tag) || tag != kItemEnd) return kReaderFailed;
            return err;
        }
        uint32_t row = 0, column = 0;
        if (!r.read(row) || !r.read(column)) return kReaderFailed;
        if (tag == kItemText) {
            uint32_t length = 0;
            // Checking the length against the bytes left, at two per unit, keeps a corrupt length
            // from allocating a huge string. It also ensures that each unit read below succeeds.
            if (!r.read(length) || length > r.remaining() / 2) return kReaderFailed;
            std::u16string text(length, u'\0');
            for (auto& c : text) {
                uint16_t unit = 0;
                r.read(unit);
                c = static_cast<char16_t>(unit);
            }
            out.setText(row, column, std::move(text));
        } else if (tag == kItemNumber) {
            uint64_t bits = 0;
            if (!r.read(bits)) return kReaderFailed;
            out.setNumber(row, column, std::bit_cast<double>(bits));
        } else {
            return kReaderFailed;
        }
    }
}

}  // namespace tarnwick::workbook
