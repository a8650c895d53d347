#pragma once
// The syntax of a field code: NAME [arguments] [switches]. Arguments with
// blanks are quoted; inside quotes a backslash is written "\\" and a quote
// "\"". General switches: \* (format), \@ (date-time picture), \# (numeric
// picture); field switches are a backslash and one character.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::word {

// Word's field types (WdFieldType) for the fields the engine names.
enum FieldType : int {
    wdFieldEmpty = -1,
    wdFieldRef = 3,
    wdFieldTOC = 13,
    wdFieldTitle = 15,
    wdFieldSubject = 16,
    wdFieldAuthor = 17,
    wdFieldKeyWord = 18,
    wdFieldComments = 19,
    wdFieldLastSavedBy = 20,
    wdFieldCreateDate = 21,
    wdFieldSaveDate = 22,
    wdFieldPrintDate = 23,
    wdFieldRevisionNum = 24,
    wdFieldEditTime = 25,
    wdFieldNumPages = 26,
    wdFieldNumWords = 27,
    wdFieldNumChars = 28,
    wdFieldFileName = 29,
    wdFieldTemplate = 30,
    wdFieldDate = 31,
    wdFieldTime = 32,
    wdFieldPage = 33,
    wdFieldFormula = 34,
    wdFieldQuote = 35,
    wdFieldPageRef = 37,
    wdFieldAsk = 38,
    wdFieldFillIn = 39,
    wdFieldIf = 7,
    wdFieldSequence = 12,
    wdFieldSet = 6,
    wdFieldStyleRef = 10,
    wdFieldMergeField = 59,
    wdFieldDocVariable = 64,
    wdFieldIncludeText = 68,
    wdFieldIncludePicture = 67,
    wdFieldFormTextInput = 70,
    wdFieldFormCheckBox = 71,
    wdFieldFormDropDown = 83,
    wdFieldDocProperty = 85,
    wdFieldHyperlink = 88,
    wdFieldSectionPages = 47,
    wdFieldSymbol = 57,
    wdFieldLink = 56,
    wdFieldEmbed = 58,
    wdFieldAddin = 81,
    wdFieldUnknown = -1000,  // a name Word does not know (other than a bookmark name)
};

struct FieldToken {
    std::u16string text;  // unquoted and unescaped
    size_t start = 0;     // span in the code, quotes included
    size_t end = 0;
    bool quoted = false;
};

struct FieldSwitch {
    std::u16string name;  // "\\*", "\\@", "\\p" ...
    std::optional<FieldToken> argument;
};

struct ParsedFieldCode {
    FieldToken keyword;                 // empty text for an empty code
    std::vector<FieldToken> arguments;  // positional arguments in order
    std::vector<FieldSwitch> switches;

    // The switch of that name (letter case ignored), or nullptr.
    const FieldSwitch* findSwitch(std::u16string_view name) const;
};

ParsedFieldCode parseFieldCode(std::u16string_view code);

// The type of a code from its first word (letter case ignored).
int fieldTypeOf(std::u16string_view keyword);

// An argument as a field code writes it: quoted, with '\' and '"' escaped.
std::u16string quoteFieldArgument(std::u16string_view text);

}  // namespace tarnwick::word
