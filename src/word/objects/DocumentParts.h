#pragma once
// The parts of an open document that the document objects work on, as
// PartXml (edits mark the part for writing), found through the package's
// relationships. A plain-text document has none of them.
#include <string_view>
#include <vector>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Document;

namespace parts {

// True when the document is a package (the objects below exist at all).
bool hasPackage(Document& document);
// A part by name; an empty PartXml when the package has no such part.
PartXml byName(Document& document, std::string_view partName);
PartXml main(Document& document);
// The .rels part of a source part ("" = the package's own relationships).
PartXml relationshipsOf(Document& document, std::string_view sourcePart);
// The target of the package's relationship whose type ends with typeTail
// ("/core-properties", "/extended-properties", "/custom-properties").
PartXml packageRelated(Document& document, std::string_view typeTail);
// The target of the main part's relationship whose type ends with typeTail ("/settings").
PartXml mainRelated(Document& document, std::string_view typeTail);
// Main part first, then headers, footers, footnotes, endnotes and comments.
std::vector<PartXml> storyParts(Document& document);
// Story maps built before an edit of the XML outside the story layer are rebuilt.
void invalidateStories(Document& document);

}  // namespace parts
}  // namespace tarnwick::word
