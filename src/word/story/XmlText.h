#pragma once
// Text and structure helpers over story XML: element text as UTF-16, and the
// clean-up of runs and wrappers an edit leaves empty.
#include <pugixml.hpp>

#include <span>
#include <string>
#include <string_view>

#include "word/xml/Tags.h"

namespace tarnwick::word {

// UTF-8 (as the XML layer holds it) appended as UTF-16.
void appendUtf8(std::u16string& out, const char* utf8);

// The text of a w:t / w:instrText element, and setting it (xml:space as needed).
std::u16string elementText(pugi::xml_node t);
void setElementText(pugi::xml_node t, std::u16string_view s);
// Replaces spans [from, to) (UTF-16 units) of such an element's text, in
// increasing, non-overlapping order (positions in the text as it was), in one
// pass, converting only the new texts: the rest stays in the UTF-8 it is held in.
struct ElementSplice {
    size_t from, to;
    std::u16string_view text;
};
void spliceElementText(pugi::xml_node t, std::span<const ElementSplice> splices);

// Whether n has element children (properties left out when asked).
bool hasElementChildren(pugi::xml_node n, const xml::TagNames& names, bool ignoreProperties);

// The paragraph right after p (only markers between), which a deleted mark of
// p joins it with; empty when none follows.
pugi::xml_node followingParagraph(pugi::xml_node p, const xml::TagNames& names);

// Removes a run left without content, then wrappers left empty by that.
void pruneEmpty(pugi::xml_node n, const xml::TagNames& names);

}  // namespace tarnwick::word
