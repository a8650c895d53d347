#pragma once
// The two text forms of a list file: comma-separated (.csv) and
// tab-separated (.tab) lines.
//
// Reading (decodeTextFile, then parseTextTable) takes what a spreadsheet
// program opening such a file takes: a byte-order mark picks UTF-8,
// UTF-16 or UTF-32; without one, well-formed UTF-8 is read as UTF-8 and anything else
// as Windows-1252. Lines end in CR LF, LF or CR. A field that begins with a
// double quote runs to the closing quote ("" inside stands for one quote,
// and a quoted field may hold separators and line breaks). Cells stay text:
// nothing is turned into numbers or dates, so "01" reads back as "01".
//
// Writing (encodeTextTable) is the reverse: cells joined by the separator, a
// cell that holds the separator, a double quote, CR or LF quoted (its quotes
// doubled), every line ended with CR LF, the whole file UTF-8 with a
// byte-order mark. What the reader takes back is what was written.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lists/workbook/Sheet.h"

namespace tarnwick::workbook {

std::u16string decodeTextFile(std::span<const uint8_t> bytes);
Sheet parseTextTable(std::u16string_view text, char16_t separator);

std::vector<uint8_t> encodeTextTable(const Sheet& sheet, char16_t separator);

}  // namespace tarnwick::workbook
