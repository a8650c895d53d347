#pragma once
// The placeholders of language texts: "%s" (a path), "%d" (a count), "%d1"
// and "%d2" (two numbers in one text). Filled by plain text replacement.
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Replaces every occurrence of placeholder in text by value (plain
// replacement, no format processing; the value is not searched again).
std::u16string replacePlaceholder(std::u16string text, std::u16string_view placeholder, std::u16string_view value);

// The placeholders a text holds, each once, in the order "%s", "%d", "%d1",
// "%d2" ("%d" counts only where no 1 or 2 follows it).
std::vector<std::u16string> placeholdersOf(std::u16string_view text);

// Fills the placeholders the text holds, in the order of placeholdersOf, with
// args in turn; "%d1" and "%d2" are filled before "%d" so that a "%d" value
// never lands inside them. Extra args are ignored, missing ones leave the
// placeholder as it stands.
std::u16string fillPlaceholders(std::u16string text, const std::vector<std::u16string>& args);

}  // namespace tarnwick
