#pragma once
// Where two versions of a document's text first differ, in words a user can
// find in the document: a few words before the place, the text there now and
// what it would become. A round trip through another program that would
// change more than the replacements is refused; this says where, so the user
// can judge the document.
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::office {

// None when the texts are equal. Otherwise, e.g.:
//   after "The new", "mill" would become "mall"
// Whole words are shown; a paragraph end shows as ¶, and a long stretch is
// cut short with "…".
std::optional<std::string> firstDifference(std::u16string_view now, std::u16string_view after);

}  // namespace tarnwick::office
