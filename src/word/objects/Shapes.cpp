#include "word/objects/Shapes.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "base/TextCompare.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/Fields.h"
#include "word/package/Package.h"
#include "word/story/Story.h"
#include "word/xml/RawNames.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

bool isVmlShape(pugi::xml_node n) {
    if (n.type() != pugi::node_element || xml::nsOf(n) != Ns::V) return false;
    auto l = xml::localName(n);
    return l != "shapetype";
}

bool absolutePosition(pugi::xml_node vml) {
    std::string style = vml.attribute("style").value();
    style.erase(std::remove_if(style.begin(), style.end(), [](unsigned char c) { return std::isspace(c); }),
                style.end());
    return text::lowerAscii(style).find("position:absolute") != std::string::npos;
}

pugi::xml_node firstDescendant(pugi::xml_node root, Ns ns, std::string_view local) {
    pugi::xml_node found;
    xml::walk(root, [&](pugi::xml_node n) {
        if (found || n.type() != pugi::node_element) return false;
        if (xml::is(n, ns, local)) {
            found = n;
            return false;
        }
        return true;
    });
    return found;
}

// The text box content held by a wps:txbx or v:textbox, in either namespace Word writes it.
pugi::xml_node textBoxIn(pugi::xml_node holder) {
    for (pugi::xml_node c : holder.children())
        if (xml::isTextBox(c)) return c;
    return {};
}

struct Drawing {
    bool floating = false;
    ShapeList::Frame frame = ShapeList::Frame::None;
    pugi::xml_node txbxContent;
};

// A DrawingML drawing (w:drawing).
Drawing fromDrawing(pugi::xml_node drawing) {
    Drawing d;
    pugi::xml_node holder = xml::child(drawing, Ns::WP, "anchor");
    d.floating = holder;
    if (!holder) holder = xml::child(drawing, Ns::WP, "inline");
    auto graphicData = xml::child(xml::child(holder, Ns::A, "graphic"), Ns::A, "graphicData");
    auto wsp = xml::child(graphicData, Ns::WPS, "wsp");
    if (!wsp) return d;  // picture, chart, diagram, group, canvas: no text frame
    if (auto txbx = xml::child(wsp, Ns::WPS, "txbx")) {
        d.txbxContent = textBoxIn(txbx);
        d.frame = d.txbxContent ? ShapeList::Frame::Text : ShapeList::Frame::Empty;
    } else {
        d.frame = ShapeList::Frame::Empty;  // a shape that takes text, or a later box of a linked chain
    }
    return d;
}

// A VML drawing (w:pict or w:object).
Drawing fromVml(pugi::xml_node pict) {
    Drawing d;
    pugi::xml_node shape;
    for (auto c = pict.first_child(); c; c = c.next_sibling())
        if (isVmlShape(c)) {
            shape = c;
            break;
        }
    d.floating = shape && absolutePosition(shape);
    if (xml::is(pict, Ns::W, "object") || !shape) return d;
    if (auto box = xml::child(shape, Ns::V, "textbox")) {
        d.txbxContent = textBoxIn(box);
        d.frame = d.txbxContent ? ShapeList::Frame::Text : ShapeList::Frame::Empty;
    } else if (xml::localName(shape) == "group" || firstDescendant(shape, Ns::V, "imagedata")) {
        d.frame = ShapeList::Frame::None;
    } else {
        d.frame = ShapeList::Frame::Empty;
    }
    return d;
}

// One walk of the body: every top-level drawing of the main story, floating or inline.
ShapeScan scanShapes(Document& document) {
    ShapeScan scan;
    PartXml mainPart = parts::main(document);
    auto body = xml::child(mainPart.root(), Ns::W, "body");
    if (!body) return scan;
    std::vector<Story*> boxes = document.textBoxStories(document.mainPartName());
    auto storyOf = [&](pugi::xml_node txbxContent) -> Story* {
        for (Story* s : boxes)
            if (s->root() == txbxContent) return s;
        return nullptr;
    };
    xml::walk(body, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return false;
        // Nearly every element is a paragraph, run, text or property: one name test sends them on.
        const std::string_view local = xml::localName(n);
        if (local != "AlternateContent" && local != "drawing" && local != "pict" && local != "object")
            return !outsideStory(n);
        if (outsideStory(n)) return false;
        Drawing d;
        bool found = false;
        if (xml::is(n, Ns::MC, "AlternateContent")) {
            auto choice = xml::child(n, Ns::MC, "Choice");
            if (auto dr = xml::child(choice, Ns::W, "drawing")) {
                d = fromDrawing(dr);
                found = true;
            } else if (auto pict = xml::child(choice, Ns::W, "pict")) {
                d = fromVml(pict);
                found = true;
            }
            if (!found) return true;  // other alternate content: look inside the choice
        } else if (xml::is(n, Ns::W, "drawing")) {
            d = fromDrawing(n);
            found = true;
        } else if (xml::is(n, Ns::W, "pict") || xml::is(n, Ns::W, "object")) {
            d = fromVml(n);
            found = true;
        }
        if (!found) return true;
        ShapeList::Item item{n, d.frame, nullptr};
        if (d.frame == ShapeList::Frame::Text) {
            item.story = storyOf(d.txbxContent);
            if (!item.story) item.frame = ShapeList::Frame::Empty;
        }
        (d.floating ? scan.floating : scan.inlined).push_back(item);
        return false;  // a drawing's inside holds no further top-level drawings
    });
    return scan;
}

// Before any outside edit the body holds what the main part's bytes held,
// changed only by the story's own replacements, which never add a drawing:
// most documents have none, and the bytes tell so without a walk.
bool mayHoldDrawings(Document& document, uint64_t mainOutsideEdits) {
    if (mainOutsideEdits != 0) return true;
    Part* main = document.package()->part(document.mainPartName());
    return !main || xml::bytesMayHoldName(main->bytes(), {"drawing", "pict", "object"});
}

}  // namespace

ShapeList::ShapeList(Document& document, bool floating) : mDocument(&document) {
    if (!parts::hasPackage(document)) return;
    const uint64_t edits = document.mainStory().outsideEdits();
    std::unique_ptr<ShapeScan>& scan = document.shapeScan();
    if (!scan || scan->mainOutsideEdits != edits) {
        scan = std::make_unique<ShapeScan>(mayHoldDrawings(document, edits) ? scanShapes(document) : ShapeScan{});
        scan->mainOutsideEdits = edits;
    }
    mItems = floating ? scan->floating : scan->inlined;
}

const ShapeList::Item& ShapeList::item(int index) const {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mItems[static_cast<size_t>(index - 1)];
}

word::Range ShapeList::TextRange(int index) {
    const Item& it = item(index);
    switch (it.frame) {
        case Frame::Text:
            return word::Range(*it.story, 0, it.story->length());
        case Frame::Empty: {
            Story& empty = mDocument->emptyStory();
            return word::Range(empty, 0, empty.length());
        }
        case Frame::None:
            break;
    }
    throw EngineError(kErrGeneric, "This shape has no text frame.");
}

}  // namespace tarnwick::word
