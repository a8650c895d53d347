#pragma once
// Word's Shapes and InlineShapes of the main story, in document order.
//
// Shapes: the floating drawings (wp:anchor, VML with position:absolute), one
// per top-level drawing (a group or a canvas is one shape). A text box's
// TextFrame.TextRange is its text-box story (DrawingML and its VML fallback
// edited together); a shape that could take text but has none gives an
// empty range; a picture, chart, group, canvas or OLE object has no text
// frame, and asking for its TextRange fails as it does in Word.
//
// InlineShapes: the drawings in line with the text (wp:inline, VML without
// absolute position, w:object); those that are text boxes have a text range.
#include <cstdint>
#include <vector>

#include <pugixml.hpp>

#include "word/Range.h"

namespace tarnwick::word {

class Document;
class Story;

class ShapeList {
public:
    enum class Frame { Text, Empty, None };
    struct Item {
        pugi::xml_node anchor;  // the run-level element: mc:AlternateContent, w:drawing, w:pict or w:object
        Frame frame = Frame::None;
        Story* story = nullptr;  // the text-box story when frame == Text
    };

    int Count() const { return static_cast<int>(mItems.size()); }
    const Item& item(int index) const;
    // Shapes(i).TextFrame.TextRange. Throws EngineError for a shape without a text frame.
    word::Range TextRange(int index);

protected:
    ShapeList(Document& document, bool floating);

private:
    Document* mDocument;
    std::vector<Item> mItems;
};

// Both lists from one walk of the body. A run asks for the shapes once per
// row, so the document keeps the last scan until the body is edited other
// than by its story's own replacements (Story::outsideEdits).
struct ShapeScan {
    uint64_t mainOutsideEdits = 0;
    std::vector<ShapeList::Item> floating;
    std::vector<ShapeList::Item> inlined;
};

class Shapes : public ShapeList {
public:
    explicit Shapes(Document& document) : ShapeList(document, true) {}
};

class InlineShapes : public ShapeList {
public:
    explicit InlineShapes(Document& document) : ShapeList(document, false) {}
};

}  // namespace tarnwick::word
