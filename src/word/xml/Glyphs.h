#pragma once
// The characters Word shows for run content, and the elements that write
// them back: one mapping each way, shared by stories, bookmarks and field
// results so that what is read is what would be written.
#include <pugixml.hpp>

#include <optional>

#include "word/xml/Tags.h"

namespace tarnwick::word::xml {

// The one character a run-content element shows as (tab, breaks by type,
// hyphens, symbol, note and comment references); nullopt for text, objects
// and everything that shows nothing.
std::optional<char16_t> glyphOf(pugi::xml_node element, Tag tag, const TagNames& names);

// A run whose w:rPr holds an effective w:vanish: Word leaves its text out of
// the text it shows.
bool isHiddenRun(pugi::xml_node run, const TagNames& names);

// The element that stores a control character in a run (local name, and the
// w:type of a break); nullopt for characters written as text. Paragraph
// marks are not here: only the story edit can split a paragraph.
struct GlyphElement {
    const char* local;
    const char* breakType;  // nullptr: no w:type
};
std::optional<GlyphElement> elementOf(char16_t c);

// Appends the element for e to run, before `before` (at the end when null).
pugi::xml_node insertGlyphElement(pugi::xml_node run, pugi::xml_node before, GlyphElement e, const TagNames& names);

}  // namespace tarnwick::word::xml
