#pragma once
// What a replacement may carry into a story, checked before any XML changes.
#include <string>
#include <string_view>

#include "word/story/TextMap.h"

namespace tarnwick::word {

// The replacement without the characters that stand for objects.
std::u16string withoutObjectCharacters(std::u16string_view text);
// The same in place.
void dropObjectCharacters(std::u16string& text);

// Throws EngineError (kErrBadValue) for a character the story cannot hold.
void validateReplacement(std::u16string_view text, StoryKind kind);

}  // namespace tarnwick::word
