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
// The form a list file's extension names: "xls", "xlsx", "csv" or "tab",
// without regard to letter case; nullopt for any other.
std::optional<ListForm> listFormOf(const std::filesystem::path& path);

// True exactly when strTrueFalse is "TRUE". Importing a list compares its
// flag cells without letter case instead (text::equalsIgnoringCase).
bool GiveBool(const std::u16string& strTrueFalse);

// The table of a list: headings, then one row per entry in list order;
// columns 1-3 texts, 4-16 logicals. In the text forms a text is guarded
// against being taken for a formula (see guardFormula).
workbook::Sheet listSheet(const Entries& entries, ListForm form);

// Text forms only: a spreadsheet program opening a .csv or .tab file runs a
// cell that begins with "=", "+", "-", "@", a TAB or a CR as a formula. Such a
// text is written with one apostrophe in front, which the spreadsheet shows
// as part of the text; so is a text that is already apostrophes followed by
// one of those characters, so that reading strips exactly one apostrophe
// and every text comes back as it was:
//   guardFormula(u"=SUM(A1)")  // u"'=SUM(A1)"
//   guardFormula(u"'=x")       // u"''=x"
//   guardFormula(u"it's")      // unchanged
// unguardFormula is its inverse; the workbook forms store texts as text
// cells and need neither.
std::u16string guardFormula(std::u16string text);
std::u16string unguardFormula(std::u16string text);
// unguardFormula over every text cell of a sheet read from a text form.
void unguardTextForm(workbook::Sheet& sheet);

}  // namespace tarnwick
