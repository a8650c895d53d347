/*
 * Builds a spreadsheet from a run report, one header row and then one row per listed record of
 * each document, and saves it through the workbook library as XLSX or CSV. The columns follow the
 * report: Replacement is left out for search-only runs and Note is added when approving, so a
 * search-only run without approval has seven columns and an approving replacement run has nine.
 */
#include "OccurrenceTable.h"

#include <cctype>
#include <filesystem>

#include "base/Utf.h"
#include "lists/workbook/Workbook.h"
#include "run/Places.h"

namespace tarnwick::cli {

std::optional<std::string> writeOccurrenceTable(const std::string& path, const RunReport& report) {
    using workbook::Sheet;
    const bool withReplacement = !report.searchOnly;
    Sheet sheet;
    uint32_t column = 0;
    for (const char16_t* title : {u"Document", u"Row", u"Place", u"Number", u"Before", u"Found"})
        sheet.setText(1, ++column, title);
    if (withReplacement) sheet.setText(1, ++column, u"Replacement");
    sheet.setText(1, ++column, u"After");
    if (report.approving) sheet.setText(1, ++column, u"Note");
    uint32_t row = 1;
    for (const DocumentResult& d : report.documents()) {
        for (const ReplacementRecord& r : report.recordsOf(d)) {
            ++row;
            column = 0;
            sheet.setText(row, ++column, d.path);
            // Stored rows count from zero and the table shows them from one, so r.row 0 appears as
            // 1.
            sheet.setNumber(row, ++column, r.row + 1);
            sheet.setText(row, ++column, text::fromUtf8(placeName(r.place)));
            sheet.setNumber(row, ++column, r.n);
            sheet.setText(row, ++column, r.before);
            sheet.setText(row, ++column, r.found);
            if (withReplacement) sheet.setText(row, ++column, r.replacement);
            sheet.setText(row, ++column, r.after);
            // The Note cell is written only for records that were not previewed; the others leave
            // it empty.
            if (report.approving && r.notPreviewed) sheet.setText(row, ++column, u"not previewed");
        }
    }
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lower-casing first makes ".XLSX" count as xlsx; any other extension, or none at all, is
    // written as CSV.
    const auto format = extension == ".xlsx" ? workbook::Format::Xlsx : workbook::Format::Csv;
    if (auto error = saveSheet(std::filesystem::path(path), format, sheet))
        return "the table " + path + " could not be written: " + error->description;
    return std::nullopt;
}

}  // namespace tarnwick::cli
