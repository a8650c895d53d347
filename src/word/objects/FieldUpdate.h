#pragma once
// Field.Update for the fields the engine can compute itself: DOCPROPERTY,
// DOCVARIABLE, FILENAME, AUTHOR, TITLE, SUBJECT, KEYWORDS, COMMENTS, REF (and
// a bare bookmark name), DATE, TIME, CREATEDATE, SAVEDATE, with the general
// switches \* (Upper, Lower, FirstCap, Caps), \@ (date-time picture) and \#
// (numeric picture). Any other field is marked dirty, so that the word
// processor computes it when the document is next opened; legacy form fields
// and hyperlinks are left as they are.
//
// Formats without a picture: dates "M/d/yyyy", times "h:mm AM/PM", a
// creation or save date "M/d/yyyy h:mm:ss AM/PM" (local time).
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Field;
class BuiltInDocumentProperties;
class CustomDocumentProperties;
class Bookmarks;

struct FieldContext {
    BuiltInDocumentProperties* builtIn = nullptr;
    CustomDocumentProperties* custom = nullptr;
    Bookmarks* bookmarks = nullptr;
    PartXml settings;  // w:docVars
    std::filesystem::path fullName;
    std::function<std::time_t()> now;  // the engine's clock (UTC seconds)
};

enum class UpdateOutcome { Computed, MarkedDirty, Unchanged };

// Updates the field's result in the XML; the caller marks the part changed
// when the outcome is not Unchanged. Never throws for a field it cannot
// compute (it is marked dirty instead).
UpdateOutcome updateField(Field& field, FieldContext& context);

// The result text a field's code computes to, or nullopt when the engine
// cannot compute it.
std::optional<std::u16string> computeFieldResult(std::u16string_view code, FieldContext& context);

}  // namespace tarnwick::word
