// The common replacement — plain text inside the text of one element — made by
// rewriting that element's text and moving the map's later positions. The
// general edit (StoryEdit.cpp) would split the element, insert the new text
// beside a placeholder and merge the pieces again, then walk the touched blocks
// anew; for such a replacement it ends with the same XML, so this is only a
// shorter way there. Anything else (tracked changes, whole fields, paragraph
// marks or characters that become elements, a text left empty, a neighbour the
// general edit would merge with) takes the general edit.
#include <atomic>
#include <cstring>

#include "word/story/Revisions.h"
#include "word/story/Story.h"
#include "word/story/XmlText.h"
#include "word/xml/Glyphs.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

std::atomic<bool> gDirectEdits{true};

bool plainText(std::u16string_view s) {
    for (char16_t c : s)
        if (c == u'\r' || c == u'\n' || xml::elementOf(c)) return false;
    return true;
}

bool sameName(pugi::xml_node a, pugi::xml_node b) {
    return a && a.type() == pugi::node_element && std::strcmp(a.name(), b.name()) == 0;
}

}  // namespace

void Story::allowDirectEdits(bool allowed) {
    gDirectEdits = allowed;
}

bool Story::editDirectly(const std::vector<Edit>& edits) {
    if (!gDirectEdits || edits.empty()) return false;
    build();
    TextMap& map = *mData;
    if (mPart && revisions().tracking() && mKind != StoryKind::FieldCode && mKind != StoryKind::Scratch) return false;
    const xml::TagNames& names = *map.names;
    std::vector<TextSplice> splices;
    splices.reserve(edits.size());
    for (const Edit& e : edits) {
        if (e.wholeField || e.start >= e.end || !plainText(e.text)) return false;
        const auto s = static_cast<uint32_t>(e.start), end = static_cast<uint32_t>(e.end);
        const Segment* seg = segmentAt(s);
        if (!seg || seg->kind != Segment::Kind::Text || end > seg->start + seg->length) return false;
        if (seg->length - (end - s) + e.text.size() == 0) return false;
        pugi::xml_node t = seg->node;
        if (names.tag(t.parent()) != Tag::R || sameName(t.previous_sibling(), t) || sameName(t.next_sibling(), t))
            return false;
        splices.push_back({static_cast<size_t>(seg - map.segments.data()), s, end, e.text});
    }
    for (size_t i = splices.size(); i-- > 0;) {
        const TextSplice& sp = splices[i];
        const Segment& seg = map.segments[sp.segment];
        spliceElementText(seg.node, sp.start - seg.start, sp.end - seg.start, sp.text);
    }
    spliceText(map, splices);
    return true;
}

}  // namespace tarnwick::word
