#pragma once
// Text of a story as a person reads it in a one-line list: the marks Word
// shows for paragraph ends, tabs and line breaks, and the context on each
// side of an occurrence.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// Characters of context on each side.
inline constexpr size_t kContextCharacters = 40;

// A paragraph mark as ¶, a tab as →, a line break as ↵, a table cell or row
// end as ¤, every other control character as ·.
std::u16string shownText(std::u16string_view text);
// Up to kContextCharacters characters (a surrogate pair counts once) of text
// before `at`, and from `at` on, shown.
std::u16string contextBefore(std::u16string_view text, size_t at);
std::u16string contextAfter(std::u16string_view text, size_t at);

}  // namespace tarnwick
