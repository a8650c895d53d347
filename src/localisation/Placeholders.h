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

// The placeholder each value of a message fills, by position of the value:
// args[0] "%s", args[1] "%d", args[2] "%d1", args[3] "%d2". A translation may
// use them in any order, or leave one out, and still reads right.
inline constexpr std::u16string_view kPlaceholderSlots[] = {u"%s", u"%d", u"%d1", u"%d2"};

// Fills every placeholder of the text by its name from args (see
// kPlaceholderSlots) in one pass, so a value is never searched again. A
// placeholder without a value stays as it stands; extra args are ignored.
std::u16string fillPlaceholders(std::u16string_view text, const std::vector<std::u16string>& args);

}  // namespace tarnwick
