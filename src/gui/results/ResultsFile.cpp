/*
 * Writes a run report to the chosen path in one of three forms. JSON goes straight from the
 * report's own writer into replaceFileAtomically; CSV and XLSX first build one sheet, a heading
 * line then one line per failed or unchanged document and one per row and place with a positive
 * count, and hand it to the workbook saver.
 */
#include "gui/results/ResultsFile.h"

#include <algorithm>
#include <cctype>

#include "base/AtomicFile.h"
#include "lists/ListLayout.h"
#include "lists/workbook/Workbook.h"
#include "run/Places.h"

namespace tarnwick::gui {
namespace {

// The columns carry the names of the JSON report's fields, and the status
// and place the same words, so that both files read alike and a script can
// take either; they do not change with the window's language.
enum Column : uint32_t { kPath = 1, kStatus, kRow, kFind, kPlace, kCount, kError };

// Each byte becomes one UTF-16 unit, so this suits only ASCII text such as the status and place
// names.
std::u16string ascii(std::string_view text) {
    return {text.begin(), text.end()};
}

workbook::Sheet resultsSheet(const cli::RunReport& report, const std::vector<std::u16string>& finds, bool textForm) {
    workbook::Sheet sheet;
    uint32_t line = 1;
    for (auto [column, heading] : {std::pair{kPath, u"path"},
                                   {kStatus, u"status"},
                                   {kRow, u"row"},
                                   {kFind, u"find"},
                                   {kPlace, u"place"},
                                   {kCount, u"count"},
                                   {kError, u"error"}})
        sheet.setText(line, column, heading);
    // A text file is opened by a spreadsheet that would run a find text such
    // as "=1+1" as a formula; a workbook's cells are text already.
    const auto cellText = [textForm](std::u16string text) { return textForm ? guardFormula(std::move(text)) : text; };
    for (const cli::DocumentResult& document : report.documents()) {
        // Each call opens the next line with the document's path and status.
        const auto start = [&](std::string_view status) {
            ++line;
            sheet.setText(line, kPath, cellText(document.path));
            sheet.setText(line, kStatus, ascii(status));
        };
        if (document.failed) {
            start("failed");
            // A failed document with no reason still gets a text in the error column.
            sheet.setText(line, kError, cellText(document.reason.empty() ? u"not processed" : document.reason));
            continue;
        }
        if (!document.changed) {
            start("unchanged");
            continue;
        }
        // One line per row and place with a count above 0: row 0 changed 2 times in one place and
        // once in another gives two lines, both showing row 1.
        for (const auto& [row, counts] : document.counts) {
            for (const Place& place : kPlaces) {
                // place.member is a pointer to the counts field for that place.
                const int32_t count = counts.*place.member;
                if (count <= 0) continue;
                start("changed");
                sheet.setNumber(line, kRow, static_cast<double>(row + 1));
                // The find column is left empty for a row beyond findTexts.
                if (row < finds.size()) sheet.setText(line, kFind, cellText(finds[row]));
                sheet.setText(line, kPlace, ascii(place.jsonName));
                sheet.setNumber(line, kCount, count);
            }
        }
    }
    return sheet;
}

}  // namespace

std::optional<ResultsForm> resultsFormOf(const std::filesystem::path& path) {
    // Lower-cased first, so "Report.CSV" is Csv.
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".csv") return ResultsForm::Csv;
    if (extension == ".xlsx") return ResultsForm::Xlsx;
    if (extension == ".json") return ResultsForm::Json;
    return std::nullopt;
}

std::optional<std::string> writeResults(const std::filesystem::path& path, ResultsForm form,
                                        const cli::RunReport& report, const std::vector<std::u16string>& findTexts) {
    if (form == ResultsForm::Json) {
        const std::error_code failed = replaceFileAtomically(path, [&report](int fd) {
            std::error_code written;
            report.writeJson([&](std::string_view piece) {
                // After the first failed write the rest of the report is passed over, and that
                // error is returned to replaceFileAtomically.
                if (!written) written = writeAll(fd, piece);
            });
            return written;
        });
        if (failed) return failed.message();
        return std::nullopt;
    }
    const bool textForm = form == ResultsForm::Csv;
    if (auto error = workbook::saveSheet(path, textForm ? workbook::Format::Csv : workbook::Format::Xlsx,
                                         resultsSheet(report, findTexts, textForm)))
        return error->description;
    return std::nullopt;
}

}  // namespace tarnwick::gui
