#pragma once
// The text map of a story: its text as Word shows it, with a map from every
// character back to the XML it stands for, and the edges no match may cross.
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "word/find/TextObjects.h"
#include "word/xml/Tags.h"

namespace tarnwick::word {

enum class StoryKind {
    Main,       // w:body of the main part
    Header,     // a header part
    Footer,     // a footer part
    TextBox,    // a w:txbxContent (DrawingML choice; the VML fallback copy is a mirror)
    FieldCode,  // the code of one complex field (between begin and separate/end)
    Scratch,    // detached: belongs to the document, never saved
};

// What a span of story characters stands for in the XML.
struct Segment {
    enum class Kind : uint8_t {
        Text,      // characters of a w:t / w:instrText element (node = that element)
        Char,      // one character standing for an element (w:tab, w:br, w:sym, inline drawing ...)
        ParaMark,  // the mark that ends a paragraph (node = w:p)
        CellMark,  // end of a table cell (node = w:tc) or of a row (node = w:tr); never matched
        SectMark,  // the mark of a paragraph that ends a section (node = w:p); a match of its own
    };
    uint32_t start = 0;   // story position of the first character
    uint32_t length = 0;  // characters (UTF-16 units)
    Kind kind = Kind::Text;
    pugi::xml_node node;
};

// A zero-width place in the story: bookmark starts and ends, comment ranges,
// permission ranges, field characters, content-control edges.
struct Marker {
    uint32_t position = 0;  // the story position it stands before
    pugi::xml_node node;
};

// The names under the usual "w:" prefix, shared by every map that uses it.
std::shared_ptr<const xml::TagNames> wordTagNames();

struct TextMap {
    std::u16string text;
    std::vector<Segment> segments;
    std::vector<Marker> markers;
    std::vector<uint32_t> splits;       // window edges, sorted, unique
    std::vector<uint32_t> unmatchable;  // characters no match includes
    // Note references, section marks and whole fields (w:hyperlink counts as
    // a field, which it is to Word), sorted by start.
    std::vector<find::TextObject> objects;
    // The tree's WordprocessingML names, made once per map: every edit and
    // rebuild asks for them, and they cost a handful of strings to make.
    std::shared_ptr<const xml::TagNames> names = wordTagNames();

    // Each child of the story's container, with where its share of each list
    // above begins, so that an edit rebuilds only the blocks it touched.
    struct Block {
        pugi::xml_node node;
        uint32_t start = 0;  // story position
        uint32_t segments = 0, markers = 0, objects = 0, unmatchable = 0, rawSplits = 0;
        bool open = false;  // a complex field begun before it is still open
    };
    std::vector<Block> blocks;        // empty for a field-code story
    std::vector<uint32_t> rawSplits;  // splits in the order they were found, block by block
};

// Builds the map of the story rooted at root (a container, or the begin
// w:fldChar of a field-code story).
TextMap buildTextMap(pugi::xml_node root, StoryKind kind);

// The block holding the character at pos (the last block for a position past
// the text); 0 for a map without blocks.
size_t blockAt(const TextMap& map, uint32_t pos);
// The ranges of blocks (first, last; indices into map.blocks, sorted, apart)
// that edits of the story spans [start, end) (in increasing order) may change.
std::vector<std::pair<size_t, size_t>> blocksTouched(const TextMap& map,
                                                     const std::vector<std::pair<uint32_t, uint32_t>>& spans);
// After those edits of the XML: rebuilds those blocks alone and moves the
// rest of the map into place, which then equals a fresh build. False, with the
// map as it was, when it cannot (a field open across a range's edge, a field-code
// or scratch story); the caller then builds the whole map.
bool rebuildBlocks(TextMap& map, pugi::xml_node root, StoryKind kind,
                   const std::vector<std::pair<size_t, size_t>>& ranges);

// One replacement inside the text of one segment: [start, end) of the story
// becomes `text`, and the segment (index) grows or shrinks by the difference.
struct TextSplice {
    size_t segment;
    uint32_t start, end;
    std::u16string_view text;
};
// After the XML of each splice's segment was rewritten in place (nothing else
// changed): the map as a fresh build would give it. Splices in increasing,
// non-overlapping order.
void spliceText(TextMap& map, const std::vector<TextSplice>& splices);

// An inline drawing or VML object occupies one character; a floating one none.
bool isInlineObject(pugi::xml_node n);

}  // namespace tarnwick::word
