/*
 * Maps between list entries and the 16-column sheet: heading texts per form, extension to form,
 * and entry fields to cells on export. It also holds the apostrophe guard that stops text forms
 * being read as formulas. looksGuarded is the one test behind guardFormula, unguardFormula and
 * unguardTextForm; they differ only in the least number of apostrophes. That difference is what
 * makes one unguard undo exactly one guard.
 */
#include "lists/ListLayout.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "base/TextCompare.h"

namespace tarnwick {
namespace {

// Indexed by column minus 1; the trailing spaces and mixed letter case belong to the expected
// text, since CheckColumnHeading compares untrimmed.
constexpr std::array<std::u16string_view, kListColumns> kHeadings = {
    u"Find What",
    u"Replace With",
    u"Search Type",
    u"Search Location body",
    u"Search Location Header",
    u"Search Location footer",
    u"Search Location Hyperlink Addresses",
    u"Search Location shape\\textboxes",
    u"Search Location builtin properties ",
    u"Search Location custom properties ",
    u"Search Location bookmark name",
    u"Search Location dropdown choices ",
    u"MatchCase",
    u"Find Whole Word Only",
    u"Inside Field Codes",
    u"Replace First Only",
};

constexpr std::u16string_view kWorkbookHeading5 = u"Search Location header";

// The characters that make a spreadsheet read a cell of a text file as a formula.
constexpr std::u16string_view kFormulaStarts = u"=+-@\t\r";

// Apostrophes, at least `least` of them, followed by a formula character.
bool looksGuarded(std::u16string_view text, size_t least) {
    // Counts the leading apostrophes; min turns npos into size, so an empty or all-apostrophe text
    // fails the next test. Example: u"''=x" gives 2, and '=' is a formula start.
    const size_t quotes = std::min(text.find_first_not_of(u'\''), text.size());
    return quotes >= least && quotes < text.size() && kFormulaStarts.find(text[quotes]) != std::u16string_view::npos;
}

}  // namespace

bool isWorkbookForm(ListForm form) {
    return form == ListForm::Xls || form == ListForm::Xlsx;
}

workbook::Format workbookFormatOf(ListForm form) {
    switch (form) {
        case ListForm::Xls:
            return workbook::Format::Xls;
        case ListForm::Xlsx:
            return workbook::Format::Xlsx;
        case ListForm::Csv:
            return workbook::Format::Csv;
        case ListForm::Tab:
            return workbook::Format::Tab;
    }
    // Reached only for a value outside the four enumerators.
    return workbook::Format::Csv;
}

std::u16string_view listHeading(uint32_t column, ListForm form) {
    if (column < 1 || column > kListColumns) return {};
    // Column 5 is the only heading that differs between the forms.
    if (column == 5 && isWorkbookForm(form)) return kWorkbookHeading5;
    return kHeadings[column - 1];
}

std::string extensionOf(const std::filesystem::path& path) {
    const std::string& s = path.native();
    // rfind searches the whole native path, not just the file name: "a.b/file" gives "b/file",
    // which names no form.
    const auto dot = s.rfind('.');
    return dot == std::string::npos ? s : s.substr(dot + 1);
}

std::optional<ListForm> listFormOf(const std::filesystem::path& path) {
    const std::string ext = text::lowerAscii(extensionOf(path));
    if (ext == "xls") return ListForm::Xls;
    if (ext == "xlsx") return ListForm::Xlsx;
    if (ext == "csv") return ListForm::Csv;
    if (ext == "tab") return ListForm::Tab;
    return std::nullopt;
}

bool GiveBool(const std::u16string& strTrueFalse) {
    return strTrueFalse == u"TRUE";
}

workbook::Sheet listSheet(const Entries& entries, ListForm form) {
    workbook::Sheet sheet;
    // The heading row is always written, so an empty list still gives a file with headings.
    for (uint32_t c = 1; c <= kListColumns; ++c) sheet.setText(1, c, std::u16string(listHeading(c, form)));
    uint32_t row = 1;
    for (const auto& item : entries) {
        const Entry& e = *item;
        ++row;
        // The workbook forms store texts as text cells unchanged; only the text forms are guarded.
        const auto cell = [form](const std::u16string& t) { return isWorkbookForm(form) ? t : guardFormula(t); };
        sheet.setText(row, 1, cell(e.FindWhat));
        sheet.setText(row, 2, cell(e.ReplaceWith));
        sheet.setText(row, 3, cell(e.SearchType));
        for (size_t k = 0; k < kListFlags.size(); ++k)
            sheet.setLogical(row, kFirstFlagColumn + static_cast<uint32_t>(k), e.*kListFlags[k]);
    }
    return sheet;
}

std::u16string guardFormula(std::u16string text) {
    // With least 0, any text whose first non-apostrophe character starts a formula gains one
    // apostrophe: "=x" gives "'=x", and "'=x" gives "''=x".
    if (looksGuarded(text, 0)) text.insert(text.begin(), u'\'');
    return text;
}

std::u16string unguardFormula(std::u16string text) {
    // With least 1, exactly one apostrophe goes, and only when at least one precedes a formula
    // start, so "'it's" stays as it is.
    if (looksGuarded(text, 1)) text.erase(text.begin());
    return text;
}

void unguardTextForm(workbook::Sheet& sheet) {
    // Changes are collected first and applied after the walk, so the rows are not changed while
    // being iterated.
    std::vector<std::tuple<uint32_t, uint32_t, std::u16string>> changed;
    for (const auto& [row, cells] : sheet.rows())
        for (const auto& [column, value] : cells)
            if (value.type == workbook::CellType::Text && looksGuarded(value.text, 1))
                changed.emplace_back(row, column, unguardFormula(value.text));
    for (auto& [row, column, text] : changed) sheet.setText(row, column, std::move(text));
}

}  // namespace tarnwick
