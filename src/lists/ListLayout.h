#pragma once
// The list file table: 16 columns, a heading row, one row per entry; and the
// rules by which cells become entry fields and entries become cells.
//
//   listHeading(5, ListForm::Csv)   // u"Search Location Header"
//   listHeading(5, ListForm::Xls)   // u"Search Location header"
//   GiveBool(u"TRUE")               // true; u"True" is false
//   listSheet(entries, ListForm::Xls)  // the table as a sheet, ready to save
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lists/workbook/Sheet.h"
#include "lists/workbook/Workbook.h"
#include "model/Entries.h"
#include "model/Entry.h"
#include "model/SearchTypes.h"

namespace tarnwick {

// The forms of a list file: the workbook forms (.xls, .xlsx) and the text forms (.csv, .tab).
enum class ListForm { Xls, Xlsx, Csv, Tab };

inline constexpr uint32_t kListColumns = 16;

// The thirteen flag columns (4 to 16) in column order.
inline constexpr std::array<bool Entry::*, 13> kListFlags = {&Entry::Body,
                                                             &Entry::Header,
                                                             &Entry::Footer,
                                                             &Entry::InsideHyperlinkAddresses,
                                                             &Entry::ShapeTextBoxes,
                                                             &Entry::BuiltinProperties,
                                                             &Entry::CustomProperties,
                                                             &Entry::BookmarksName,
                                                             &Entry::DropdownChoices,
                                                             &Entry::MatchCase,
                                                             &Entry::FindWholeWordOnly,
                                                             &Entry::InsideFildCode,
                                                             &Entry::ReplaceFirstOnly};
inline constexpr uint32_t kFirstFlagColumn = kListColumns - kListFlags.size() + 1;

bool isWorkbookForm(ListForm form);
workbook::Format workbookFormatOf(ListForm form);

// The heading of a column (1 to 16) as the form writes it.
std::u16string_view listHeading(uint32_t column, ListForm form);

// The text after the last "." of the path (the whole path when it has none).
std::string extensionOf(const std::filesystem::path& path);
// Import: the extension exactly "xls", "xlsx", "csv" or "tab", in small letters.
std::optional<ListForm> importFormOf(const std::filesystem::path& path);
// Export: the same extensions without regard to letter case.
std::optional<ListForm> exportFormOf(const std::filesystem::path& path);

// True exactly when strTrueFalse is "TRUE". Importing a list compares its
// flag cells without letter case instead (text::equalsIgnoringCase).
bool GiveBool(const std::u16string& strTrueFalse);

// The table of a list: headings, then one row per entry in list order;
// columns 1-3 texts, 4-16 logicals.
workbook::Sheet listSheet(const Entries& entries, ListForm form);

}  // namespace tarnwick
