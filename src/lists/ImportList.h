#pragma once
// Reading a list file (.xls, .xlsx, .csv, .tab) into a search/replace list.
//
// Run mode (a run whose list comes from a file):
//   Entries rows;
//   ImportList(path, rows, false, messages);        // keys "Item-<sheet row>"
//
// Grid mode, the menu command "Import search/replace list": the main list
// and the grid are replaced only once the whole table has been read, so a
// refused, unreadable or damaged file leaves list and grid as they were:
//   ImportGrid grid{mLastItemNumber, [&] { clearGrid(); }, [&](Entry& e) { SetItemInGrid(e); }};
//   ImportListAsMainList(path, mApp, messages, &grid);  // keys "Item-1", "Item-2", ...
//
// The extension (xls, xlsx, csv, tab) is taken in any letter case. Text
// forms are read back through unguardFormula (ListLayout.h).
//
// Messages raised through `messages`: 1006 (extension not accepted), 1017
// (not exactly 16 columns), 1016 (headings not the expected ones). Every
// other failure is logged (Errors.Log) and shows nothing. The outcome is
// returned for callers that report it otherwise (the command line).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Messages.h"
#include "lists/ListLayout.h"
#include "lists/workbook/Sheet.h"
#include "model/Entries.h"

namespace tarnwick {

enum class ImportOutcome {
    Imported,          // the table was read (it may have held no entries)
    BadExtension,      // message 1006
    WrongColumnCount,  // message 1017
    WrongHeadings,     // message 1016
    Failed,            // logged: the file could not be opened or read
};

// The main window's side of a grid-mode import.
struct ImportGrid {
    int32_t& LastItemNumber;                    // the key counter of the grid's rows
    std::function<void()> clearGrid;            // cut the grid back to its heading row
    std::function<void(Entry&)> SetItemInGrid;  // append an added entry to the grid
};

// vEntries: the list the entries are added to, once the table has been read
// whole (in grid mode the main list). grid may be null in grid mode; the keys
// then count from 1 all the same. On Failed, *why (when given) holds the
// reason that was logged, for the caller to show.
ImportOutcome ImportList(const std::filesystem::path& FileName, Entries& vEntries, bool vIsGrid, Messages& messages,
                         ImportGrid* grid = nullptr, std::string* why = nullptr);

// The menu command's import: grid mode into app.Items(), which is replaced by
// a new list only when the file has been read whole. On Failed, *why (when
// given) holds the reason that was logged, for the window to show.
ImportOutcome ImportListAsMainList(const std::filesystem::path& FileName, Application& app, Messages& messages,
                                   ImportGrid* grid = nullptr, std::string* why = nullptr);

// True when the heading row does not match the expected headings (compared
// upper-cased, untrimmed), false when it does.
bool CheckColumnHeading(const workbook::Sheet& sheet);

// Fills vEntry from the sheet's row. Returns true, and releases vEntry, when
// every used cell of the row is empty after trimming blanks.
bool checkValue(const workbook::Sheet& sheet, std::unique_ptr<Entry>& vEntry, uint32_t row);

}  // namespace tarnwick
