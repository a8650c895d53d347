#pragma once
// The XML of a whole field that a story shows (what ^d finds), and its
// removal when a replacement takes the field's place.
//
// A field goes as one piece or not at all: a field whose removal would leave
// a begin without its end, cut a link or a simple field in two, or join text
// across table cells or a section break is refused before any XML changes.
#include <pugixml.hpp>

#include <cstdint>
#include <vector>

#include "word/story/TextMap.h"
#include "word/xml/Tags.h"

namespace tarnwick::word {

class Revisions;

struct FieldSpan {
    // A complex field: its begin and its own end w:fldChar. A w:fldSimple or
    // w:hyperlink: the element, twice.
    pugi::xml_node first;
    pugi::xml_node last;
    // The paragraphs from the begin's to the end's: removing the field joins them.
    std::vector<pugi::xml_node> paragraphs;
    // The run whose formatting the replacement takes: the first run of the
    // result, else the begin's run (empty when the field has no run at all).
    pugi::xml_node formatRun;

    bool simple() const { return first == last; }
};

// Finds the whole fields of one story's map (one pass over its markers).
class FieldLocator {
public:
    FieldLocator(const TextMap& map, const xml::TagNames& names);

    // The outermost field shown over exactly [start, end) (start == end: one
    // that shows nothing). Throws EngineError (kErrBadValue) when no field
    // lies there or when it cannot be removed whole.
    FieldSpan at(uint32_t start, uint32_t end) const;

private:
    const TextMap& mMap;
    const xml::TagNames& mNames;
    // Per entry of the map's objects: the field's begin and end (empty for other objects).
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> mEdges;
};

// Removes the field's begin, code, separator, result and end — or, with
// revisions, records them as deleted — except what no replacement deletes:
// bookmarks and other markers, note and comment references, pictures and
// objects, and text already recorded as deleted. Paragraphs are not joined here.
void removeFieldContent(const FieldSpan& field, Revisions* tracked, const xml::TagNames& names);

}  // namespace tarnwick::word
