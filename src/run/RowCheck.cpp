/*
 * Checks each row in list order and stops at its first problem: no place, an empty find text,
 * then, for wildcard and word-form rows only, a pattern the matcher refuses to compile. Row
 * numbers are 1-based because the count goes up before the checks.
 */
#include "run/RowCheck.h"

#include "base/TextCompare.h"
#include "model/SearchTypes.h"
#include "word/EngineError.h"
#include "word/find/Matcher.h"

namespace tarnwick {
namespace {

bool searchesSomewhere(const Entry& e) {
    return e.Body || e.Header || e.Footer || e.InsideHyperlinkAddresses || e.InsideSubDocuments || e.ShapeTextBoxes ||
           e.InlineShapestextBoxes || e.BuiltinProperties || e.CustomProperties || e.BookmarksName || e.DropdownChoices;
}

}  // namespace

std::vector<RowProblem> rowsThatFindNothing(const Entries& rows) {
    std::vector<RowProblem> problems;
    int32_t row = 0;
    for (const auto& item : rows) {
        const Entry& e = *item;
        ++row;
        if (!searchesSomewhere(e)) {
            problems.push_back({row, RowFault::NoPlace, {}});
            continue;
        }
        if (e.FindWhat.empty()) {
            problems.push_back({row, RowFault::EmptyFind, {}});
            continue;
        }
        // The search types as the run tells them apart (SearchAndReplace11).
        const bool wildcards = text::equalsIgnoringCase(e.SearchType, kUseWildcards);
        // Word forms apply only when the row is not a wildcard row, and their type is matched
        // exactly, while the wildcard type ignores case; any other type is not compiled here.
        const bool wordForms = !wildcards && e.SearchType == kFindAllWordForm;
        if (!wildcards && !wordForms) continue;
        word::FindOptions options;
        options.wildcards = wildcards;
        options.allWordForms = wordForms;
        try {
            // The pattern is compiled only to see whether it throws; the result is dropped.
            word::Matcher::compile(e.FindWhat, options);
        } catch (const word::EngineError& err) {
            // The pattern's own error follows the engine's "...: " lead-in,
            // which the window's message says in the user's language.
            std::string detail = err.what();
            // A message such as "X: unbalanced" leaves "unbalanced"; word-form errors keep their
            // whole text.
            if (const auto colon = detail.find(": "); wildcards && colon != std::string::npos)
                detail.erase(0, colon + 2);
            problems.push_back({row, wildcards ? RowFault::BadPattern : RowFault::NoLexicon, detail});
        }
    }
    return problems;
}

}  // namespace tarnwick
