/*
 * Reads a list file into entries in two phases. First the sheet is opened, its column count and
 * headings are checked, and its rows are parsed into a private list. Only then is the target list
 * asked for and filled; in grid mode the grid is also cleared and refilled. The two public entry
 * points differ only in the target: a caller's list, or a fresh main list installed in the
 * application at the moment of filling. Refused files raise a message, while open failures and
 * exceptions are logged and returned as Failed.
 */
#include "lists/ImportList.h"

#include <string>

#include "base/ErrorLog.h"
#include "base/TextCompare.h"
#include "lists/workbook/Workbook.h"

namespace tarnwick {
namespace {

RoutineLog formLog(const char* routine) {
    return RoutineLog(routine, Origin::Form, "frmMain");
}

// Only spaces are removed; a tab or any other whitespace counts as content.
std::u16string trimBlanks(const std::u16string& s) {
    const auto first = s.find_first_not_of(u' ');
    if (first == std::u16string::npos) return {};
    const auto last = s.find_last_not_of(u' ');
    return s.substr(first, last - first + 1);
}

// Widens the ASCII digits of to_string one by one into UTF-16, e.g. 12 gives u"12".
std::u16string decimal(uint64_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Where the import's entries go, asked for once the whole table has been read.
using TargetList = std::function<Entries&()>;

// target is called only after every row has been parsed. Any earlier return leaves the target, and
// the list the target would create, untouched.
ImportOutcome importList(const std::filesystem::path& FileName, const TargetList& target, bool vIsGrid,
                         Messages& messages, ImportGrid* grid, std::string* why) {
    auto log = formLog("ImportList");
    try {
        log.step(10);
        const auto form = listFormOf(FileName);
        if (!form) {
            messages.message(1006, Buttons::Ok);
            return ImportOutcome::BadExtension;
        }

        log.step(20);
        workbook::Sheet sheet;
        if (auto err = workbook::openFirstSheet(FileName, workbookFormatOf(*form), sheet)) {
            log.fail(err->number, err->description);
            if (why) *why = err->description;
            return ImportOutcome::Failed;
        }
        // Text cells of .csv and .tab files lose the one apostrophe guardFormula added before any
        // check or parse; workbook cells are used as stored.
        if (!isWorkbookForm(*form)) unguardTextForm(sheet);

        log.step(40);
        // The sheet must use exactly kListColumns (16) columns; one used column more is refused
        // even when the first 16 headings match.
        if (sheet.usedColumns() != kListColumns) {
            messages.message(1017, Buttons::Ok);
            return ImportOutcome::WrongColumnCount;
        }

        log.step(50);
        if (CheckColumnHeading(sheet)) {
            messages.message(1016, Buttons::Ok);
            return ImportOutcome::WrongHeadings;
        }
        // The rows go into a list of their own first: a file refused or
        // failing half-way leaves the target list and the grid as they were.
        Entries read;
        uint64_t number = 1;
        // Rows that hold no cell at all are blank rows; only the others need a look.
        for (const auto& [row, cells] : sheet.rows()) {
            // Row 1 is the heading row, already checked above.
            if (row == 1) continue;
            auto entry = std::make_unique<Entry>();
            // A row whose used cells are all blank after trimming is skipped here and takes no
            // number.
            if (checkValue(sheet, entry, row) || !entry) continue;
            log.step(60);
            // In grid mode the key counts accepted entries, so skipped rows leave no gap: rows 2
            // and 4 give Item-1 and Item-2. In run mode the key is the sheet row: Item-2 and
            // Item-4.
            entry->Key = u"Item-" + decimal(vIsGrid ? number : row);
            // number advances only when the private list accepts the entry, so a refused entry
            // does not use up a key.
            if (read.AddByObject(*entry)) ++number;
            log.step(50);
        }

        log.step(70);
        Entries& entries = target();
        int32_t localCounter = 1;
        // Without a grid the counter is a local, so the same counting runs without touching any
        // caller state.
        int32_t& LastItemNumber = grid ? grid->LastItemNumber : localCounter;
        if (vIsGrid) {
            // Reset to 1 and raised once per entry added, so three added entries leave it at 4.
            LastItemNumber = 1;
            if (grid && grid->clearGrid) grid->clearGrid();
        }
        // Each entry the target accepts is, in grid mode, appended to the grid and counted;
        // entries the target refuses are passed over silently.
        for (const auto& item : read) {
            Entry* added = entries.AddByObject(*item);
            if (vIsGrid && added) {
                if (grid && grid->SetItemInGrid) grid->SetItemInGrid(*added);
                ++LastItemNumber;
            }
        }
        return ImportOutcome::Imported;
    } catch (const std::exception& e) {
        log.fail(e);
        if (why) *why = e.what();
        return ImportOutcome::Failed;
    }
}

}  // namespace

// Compares only up to the smaller of the used column count and 16. Each heading is matched against
// the text form's heading ignoring case, so the workbook form's "header" also passes. An exception
// is logged and reported as a match (false).
bool CheckColumnHeading(const workbook::Sheet& sheet) {
    auto log = formLog("CheckColumnHeading");
    try {
        log.step(10);
        const uint32_t columns = sheet.usedColumns();
        for (uint32_t c = 1; c <= columns && c <= kListColumns; ++c) {
            // The text form's headings: column 5 differs from the workbook's only in letter case.
            if (!text::equalsIgnoringCase(sheet.cellText(1, c), listHeading(c, ListForm::Csv))) return true;
        }
        return false;
    } catch (const std::exception& e) {
        log.fail(e);
        return false;
    }
}

// Blank cells are counted over all used columns first; the row is empty only when that count
// equals the used column count.
bool checkValue(const workbook::Sheet& sheet, std::unique_ptr<Entry>& vEntry, uint32_t row) {
    auto log = formLog("checkValue");
    try {
        log.step(10);
        const uint32_t columns = sheet.usedColumns();
        uint32_t emptyCells = 0;
        for (uint32_t c = 1; c <= columns; ++c)
            if (trimBlanks(sheet.cellText(row, c)).empty()) ++emptyCells;

        log.step(20);
        Entry& e = *vEntry;
        e.FindWhat = sheet.sharedCellText(row, 1);
        e.ReplaceWith = sheet.sharedCellText(row, 2);
        // A type matching a known name in any letter case is kept as the file writes it; any other
        // text, blank included, becomes kNormalSearch.
        const std::u16string type = sheet.cellText(row, 3);
        e.SearchType = kNormalSearch;
        for (const auto name : kSearchTypeNames)
            if (text::equalsIgnoringCase(type, name)) e.SearchType = type;

        log.step(30);
        // Columns kFirstFlagColumn (4) to 16 give the flags in kListFlags order; only "TRUE" in
        // any letter case sets one, so blank or other text gives false.
        for (size_t k = 0; k < kListFlags.size(); ++k)
            e.*kListFlags[k] =
                text::equalsIgnoringCase(sheet.cellText(row, kFirstFlagColumn + static_cast<uint32_t>(k)), u"TRUE");

        log.step(40);
        // The entry is filled in full before this test; a blank row's entry is only released here.
        if (emptyCells == columns) {
            vEntry.reset();
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        log.fail(e);
        return false;
    }
}

ImportOutcome ImportList(const std::filesystem::path& FileName, Entries& vEntries, bool vIsGrid, Messages& messages,
                         ImportGrid* grid, std::string* why) {
    return importList(
        FileName, [&]() -> Entries& { return vEntries; }, vIsGrid, messages, grid, why);
}

ImportOutcome ImportListAsMainList(const std::filesystem::path& FileName, Application& app, Messages& messages,
                                   ImportGrid* grid, std::string* why) {
    return importList(
        FileName,
        [&]() -> Entries& {
            // The new empty main list is installed only when importList asks for the target, after
            // the whole table has been read.
            app.setItems(std::make_unique<Entries>());
            return app.Items();
        },
        true, messages, grid, why);
}

}  // namespace tarnwick
