/*
 * Writes a list to a file in three steps. The extension picks the form, and an existing file is
 * replaced only after a Yes to message 1005. The table built by listSheet then goes to saveSheet.
 * Each step is numbered in the routine log, so a logged failure shows which step it reached.
 */
#include "lists/Exportlist.h"

#include <system_error>

#include "base/ErrorLog.h"
#include "lists/ListLayout.h"
#include "lists/workbook/Workbook.h"

namespace tarnwick {

ExportOutcome Exportlist(const std::filesystem::path& FileName, const Entries& items, Messages& messages) {
    RoutineLog log("Exportlist", Origin::Form, "frmMain");
    try {
        log.step(10);
        // The form is known before anything is asked, so an unknown
        // extension never costs the user an existing file.
        const auto form = listFormOf(FileName);
        if (!form) return ExportOutcome::UnknownForm;

        log.step(20);
        std::error_code ec;
        // symlink_status looks at the link itself, so a dangling link also counts as an existing
        // file and raises the question.
        if (std::filesystem::exists(std::filesystem::symlink_status(FileName, ec)) &&
            messages.message(1005, Buttons::YesNo) != Answer::Yes)
            return ExportOutcome::Declined;

        log.step(30);
        const workbook::Sheet sheet = listSheet(items, *form);

        log.step(40);
        if (auto err = workbook::saveSheet(FileName, workbookFormatOf(*form), sheet)) {
            log.fail(err->number, err->description);
            return ExportOutcome::Failed;
        }
        return ExportOutcome::Written;
    } catch (const std::exception& e) {
        log.fail(e);
        return ExportOutcome::Failed;
    }
}

}  // namespace tarnwick
