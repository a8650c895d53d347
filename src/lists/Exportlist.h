#pragma once
// Writing a search/replace list to a list file, in the form the extension
// chooses (without regard to letter case): .xls (Excel 97-2003 workbook),
// .xlsx, .csv or .tab.
//
//   Exportlist(path, mApp.Items(), messages);
//
// When the file exists, message 1005 asks (Yes/No) whether to replace it;
// any answer but Yes leaves it alone. An extension that is none of the four
// writes nothing and asks nothing. The new file replaces the old one whole,
// only once it is complete: a failure (logged in Errors.Log, nothing shown)
// leaves the existing file untouched.
#include <filesystem>

#include "app/Messages.h"
#include "model/Entries.h"

namespace tarnwick {

enum class ExportOutcome {
    Written,
    Declined,     // the file exists and the answer to 1005 was not Yes
    UnknownForm,  // the extension names no list form: nothing written
    Failed,       // logged
};

ExportOutcome Exportlist(const std::filesystem::path& FileName, const Entries& items, Messages& messages);

}  // namespace tarnwick
