// Making a story's edits. The common replacement — plain text inside the text
// of one element — is made by rewriting that element's text and moving the
// map's later positions. The general edit (StoryEdit.cpp) would split the
// element, insert the new text beside a placeholder and merge the pieces
// again, then walk the touched blocks anew; for such a replacement it ends
// with the same XML, so this is only a shorter way there. Anything else
// (tracked changes, whole fields, paragraph marks or characters that become
// elements, a text left empty, a neighbour the general edit would merge with)
// takes the general edit, and so does every edit in a block a general edit
// touches: that block is walked anew from its XML anyway, and the general
// edit then meets every element of it as the map describes it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "word/story/FieldSpan.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"
#include "word/story/XmlText.h"
#include "word/xml/Glyphs.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

std::atomic<bool> gDirectEdits{true};

constexpr size_t kGeneral = std::numeric_limits<size_t>::max();

bool plainText(std::u16string_view s) {
    for (char16_t c : s)
        if (c == u'\r' || c == u'\n' || xml::elementOf(c)) return false;
    return true;
}

bool sameName(pugi::xml_node a, pugi::xml_node b) {
    return a && a.type() == pugi::node_element && std::strcmp(a.name(), b.name()) == 0;
}

using Ranges = std::vector<std::pair<size_t, size_t>>;

Ranges touchedBy(const TextMap& map, const std::vector<Story::Edit>& edits, const std::vector<size_t>& segmentOf) {
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (size_t i = 0; i < edits.size(); ++i)
        if (segmentOf[i] == kGeneral)
            spans.emplace_back(static_cast<uint32_t>(edits[i].start), static_cast<uint32_t>(edits[i].end));
    return blocksTouched(map, spans);
}

}  // namespace

void Story::allowDirectEdits(bool allowed) {
    gDirectEdits = allowed;
}

// For each edit, the index of the segment whose element text it can be spliced
// into, or kGeneral.
std::vector<size_t> Story::directSegments(const std::vector<Edit>& edits) const {
    std::vector<size_t> segmentOf(edits.size(), kGeneral);
    const TextMap& map = *mData;
    if (!gDirectEdits ||
        (mPart && revisions().tracking() && mKind != StoryKind::FieldCode && mKind != StoryKind::Scratch))
        return segmentOf;
    const xml::TagNames& names = *map.names;
    const std::vector<Segment>& segs = map.segments;
    size_t k = 0;  // edits come in increasing order: the segment is looked for from the last one's on
    size_t asked = kGeneral;
    bool elementAllows = false;  // whether the element of segment `asked` may be rewritten alone
    for (size_t i = 0; i < edits.size(); ++i) {
        const Edit& e = edits[i];
        if (e.wholeField || e.start >= e.end || !plainText(e.text)) continue;
        const auto s = static_cast<uint32_t>(e.start), end = static_cast<uint32_t>(e.end);
        k = static_cast<size_t>(std::upper_bound(segs.begin() + static_cast<std::ptrdiff_t>(k), segs.end(), s,
                                                 [](uint32_t p, const Segment& g) { return p < g.start; }) -
                                segs.begin());
        k = k > 0 ? k - 1 : 0;
        if (k >= segs.size() || segs[k].start > s) continue;
        const Segment& seg = segs[k];
        if (seg.kind != Segment::Kind::Text || end > seg.start + seg.length) continue;
        if (asked != k) {
            pugi::xml_node t = seg.node;
            asked = k;
            elementAllows =
                names.tag(t.parent()) == Tag::R && !sameName(t.previous_sibling(), t) && !sameName(t.next_sibling(), t);
        }
        if (elementAllows) segmentOf[i] = k;
    }
    // A text left empty goes with its run, which the general edit does.
    for (size_t i = 0; i < edits.size();) {
        size_t j = i + 1;
        if (segmentOf[i] == kGeneral) {
            i = j;
            continue;
        }
        int64_t length = segs[segmentOf[i]].length;
        for (j = i; j < edits.size() && segmentOf[j] == segmentOf[i]; ++j)
            length += static_cast<int64_t>(edits[j].text.size()) - (edits[j].end - edits[j].start);
        if (length == 0)
            for (size_t m = i; m < j; ++m) segmentOf[m] = kGeneral;
        i = j;
    }
    return segmentOf;
}

bool Story::changesOnlyText(const std::vector<Edit>& edits) const {
    build();
    const std::vector<size_t> segmentOf = directSegments(edits);
    return std::find(segmentOf.begin(), segmentOf.end(), kGeneral) == segmentOf.end();
}

void Story::applyEdits(const std::vector<Edit>& edits, const std::vector<FieldSpan>& fields) {
    build();
    TextMap& map = *mData;
    std::vector<size_t> segmentOf = directSegments(edits);
    // A story without blocks (a field's code) is walked whole after a general edit: all go that way.
    if (map.blocks.empty() && std::find(segmentOf.begin(), segmentOf.end(), kGeneral) != segmentOf.end())
        segmentOf.assign(edits.size(), kGeneral);
    // Edits in blocks a general edit touches go the general way too; that can
    // reach the block before theirs, so until nothing more changes.
    Ranges touched = touchedBy(map, edits, segmentOf);
    for (bool moved = !touched.empty(); moved;) {
        moved = false;
        size_t r = 0;
        for (size_t i = 0; i < edits.size(); ++i) {
            if (segmentOf[i] == kGeneral) continue;
            const size_t block = blockAt(map, static_cast<uint32_t>(edits[i].start));
            while (r < touched.size() && touched[r].second < block) ++r;
            if (r < touched.size() && touched[r].first <= block) segmentOf[i] = kGeneral, moved = true;
        }
        if (moved) touched = touchedBy(map, edits, segmentOf);
    }
    // From the last edit back, so that every edit finds the XML before it as the map describes it.
    bool general = false;
    std::vector<ElementSplice> inElement;
    for (size_t i = edits.size(); i > 0;) {
        const Edit& e = edits[--i];
        if (segmentOf[i] == kGeneral) {
            edit(e.start, e.end, e.text, fields[i].first ? &fields[i] : nullptr);
            general = true;
            continue;
        }
        size_t first = i;
        while (first > 0 && segmentOf[first - 1] == segmentOf[i]) --first;
        const Segment& seg = map.segments[segmentOf[i]];
        inElement.clear();
        for (size_t m = first; m <= i; ++m)
            inElement.push_back({edits[m].start - seg.start, edits[m].end - seg.start, edits[m].text});
        spliceElementText(seg.node, inElement);
        i = first;
    }
    std::vector<TextSplice> splices;
    for (size_t i = 0; i < edits.size(); ++i)
        if (segmentOf[i] != kGeneral)
            splices.push_back({segmentOf[i], static_cast<uint32_t>(edits[i].start), static_cast<uint32_t>(edits[i].end),
                               edits[i].text});
    spliceText(map, splices);
    if (general)
        rebuildAfter(touched);
    else
        ++mVersion;
}

}  // namespace tarnwick::word
