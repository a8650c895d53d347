/*
 * Finds a whole field in a story's map and removes its XML. The FieldLocator constructor replays
 * the map's walk over field characters, links and simple fields, and pairs each field object of
 * the map with its begin and end nodes. at() picks the field at an exact span and checks that it
 * can go as one piece: no link cuts its edges, its paragraphs follow one another without a section
 * break, and its field characters balance. It also picks the run whose formatting the replacement
 * takes. regionOf lists what removal takes away, and removeFieldContent deletes that or, with
 * revisions, records it as deleted.
 */
#include "word/story/FieldSpan.h"

#include <algorithm>
#include <string_view>

#include "word/EngineError.h"
#include "word/story/Revisions.h"
#include "word/story/XmlText.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

// The next node in document order: the first child, else the next sibling of x or of its nearest
// ancestor that has one; null after the last node of the tree.
pugi::xml_node nextInOrder(pugi::xml_node x) {
    if (x.first_child()) return x.first_child();
    while (x && !x.next_sibling()) x = x.parent();
    return x ? x.next_sibling() : pugi::xml_node();
}

// The node after x's whole subtree, reached without entering it; the walk uses it to skip content
// it records or leaves alone.
pugi::xml_node afterSubtree(pugi::xml_node x) {
    while (x && !x.next_sibling()) x = x.parent();
    return x ? x.next_sibling() : pugi::xml_node();
}

// Returns n itself when it has the tag, else its nearest ancestor that does, or null when none
// does.
pugi::xml_node ancestorOfTag(pugi::xml_node n, Tag tag, const xml::TagNames& names) {
    while (n && names.tag(n) != tag) n = n.parent();
    return n;
}

// True also when a is n itself.
bool isAncestor(pugi::xml_node a, pugi::xml_node n) {
    for (; n; n = n.parent())
        if (n == a) return true;
    return false;
}

// Run content a replacement never deletes (Story::replace keeps the same).
bool staysInPlace(pugi::xml_node n, Tag t) {
    switch (t) {
        case Tag::Drawing:
        case Tag::Pict:
        case Tag::Object:
        case Tag::FootnoteReference:
        case Tag::EndnoteReference:
        case Tag::CommentReference:
            return true;
        default:
            return xml::isMarkerTag(t) || xml::localName(n.name()) == "AlternateContent";
    }
}

// What removing the field takes away: run content in document order, and the
// links and simple fields inside it (or the one it is).
struct Region {
    std::vector<pugi::xml_node> content;
    std::vector<pugi::xml_node> wrappers;
};

// A simple field is walked only inside its own element, up to the node after it. A complex field
// is walked from its begin through the following runs and paragraphs, up to and including its end.
// Elements outside runs are entered so that their runs are reached; run children are recorded or
// skipped but never entered.
Region regionOf(const FieldSpan& f, const xml::TagNames& names) {
    Region out;
    pugi::xml_node stop;
    pugi::xml_node n;
    if (f.simple()) {
        out.wrappers.push_back(f.first);
        stop = afterSubtree(f.first);
        n = nextInOrder(f.first);
        // An empty link or simple field: only the element itself is removed.
        if (n == stop) return out;
    } else {
        n = f.first;
    }
    while (n && n != stop) {
        Tag t = names.tag(n);
        pugi::xml_node after;
        if (n.type() != pugi::node_element || t == Tag::Del || t == Tag::MoveFrom ||
            xml::localName(n.name()) == "AlternateContent") {
            // Text already recorded as deleted, and content in alternative forms, stay as they are.
            after = afterSubtree(n);
        } else if (names.tag(n.parent()) == Tag::R) {
            if (t != Tag::RPr && !staysInPlace(n, t)) out.content.push_back(n);
            after = afterSubtree(n);
        } else {
            // Links and simple fields are met in document order, an outer one before those it
            // holds; removeFieldContent relies on this to unwrap them innermost first.
            if (t == Tag::Hyperlink || t == Tag::FldSimple) out.wrappers.push_back(n);
            after = nextInOrder(n);
        }
        // The end is checked only after its own node has been handled, so the end belongs to the
        // region.
        if (n == f.last && !f.simple()) break;
        n = after;
    }
    return out;
}

[[noreturn]] void refuse(const char* why) {
    throw EngineError(kErrBadValue, std::string("This field cannot be replaced: ") + why);
}

}  // namespace

FieldLocator::FieldLocator(const TextMap& map, const xml::TagNames& names)
    : mMap(map), mNames(names), mEdges(map.objects.size()) {
    // The same walk over field characters as the map's, so the k-th field it
    // opens is the k-th field among the map's objects.
    constexpr size_t kNone = SIZE_MAX;
    // codeDepth counts the fields still in their code part; a link, simple field or begin met
    // inside a code part takes no object.
    size_t nextObject = 0;
    // Skips objects that are not fields and returns the next field object's index, or kNone when
    // none are left.
    auto openField = [&]() {
        while (nextObject < map.objects.size() && map.objects[nextObject].kind != find::TextObject::Kind::Field)
            ++nextObject;
        return nextObject < map.objects.size() ? nextObject++ : kNone;
    };
    // One entry per open begin: inCode tells whether it has not yet met its separator, and open
    // holds the object it took.
    std::vector<bool> inCode;
    std::vector<size_t> open;
    int codeDepth = 0;
    for (const Marker& m : map.markers) {
        Tag t = names.tag(m.node);
        if (t == Tag::Hyperlink || t == Tag::FldSimple) {
            if (codeDepth > 0) continue;
            size_t i = openField();
            if (i != kNone) mEdges[i] = {m.node, m.node};
        } else if (t == Tag::FldChar) {
            std::string_view type = m.node.attribute(names.fldCharType.c_str()).value();
            if (type == "begin") {
                // A begin inside another field's code is still stacked with kNone, so its
                // separator and end pair with it and not with the outer field.
                size_t i = codeDepth == 0 ? openField() : kNone;
                if (i != kNone) mEdges[i].first = m.node;
                open.push_back(i);
                inCode.push_back(true);
                ++codeDepth;
            } else if (type == "separate") {
                // A separator ends the code part of the innermost open field only, and only once.
                if (!inCode.empty() && inCode.back()) {
                    inCode.back() = false;
                    --codeDepth;
                }
            } else if (type == "end" && !inCode.empty()) {
                if (inCode.back()) --codeDepth;
                inCode.pop_back();
                if (open.back() != kNone) mEdges[open.back()].second = m.node;
                open.pop_back();
            }
        }
    }
}

FieldSpan FieldLocator::at(uint32_t start, uint32_t end) const {
    const auto& objects = mMap.objects;
    // Objects are searched by start. Of those that start exactly there, the first field object
    // with the same end and a known begin is taken. Example: a field shown over [10, 25) is found
    // by at(10, 25) but not by at(10, 24).
    auto it = std::lower_bound(objects.begin(), objects.end(), start,
                               [](const find::TextObject& o, uint32_t p) { return o.start < p; });
    FieldSpan f;
    for (; it != objects.end() && it->start == start; ++it) {
        const auto& edges = mEdges[static_cast<size_t>(it - objects.begin())];
        if (it->kind == find::TextObject::Kind::Field && it->end == end && edges.first) {
            f.first = edges.first;
            f.last = edges.second;
            break;
        }
    }
    if (!f.first) throw EngineError(kErrBadValue, "No whole field lies at the place to replace.");
    // A begin whose end never came keeps an empty second edge.
    if (!f.last) refuse("its begin has no end");

    // A link or simple field that holds one edge of a complex field but not the other cuts it.
    if (!f.simple()) {
        // Example: a begin inside a w:hyperlink whose end lies after the link has the link as an
        // ancestor of one edge only, so the field is refused.
        for (auto [from, other] : {std::pair{f.first, f.last}, std::pair{f.last, f.first}})
            for (pugi::xml_node a = from.parent(); a && mNames.tag(a) != Tag::P; a = a.parent()) {
                Tag t = mNames.tag(a);
                if ((t == Tag::Hyperlink || t == Tag::FldSimple) && !isAncestor(a, other))
                    refuse("it overlaps a link or another field");
            }
    }

    pugi::xml_node p = ancestorOfTag(f.first, Tag::P, mNames);
    pugi::xml_node lastP = ancestorOfTag(f.last, Tag::P, mNames);
    if (!p || !lastP) refuse("it lies outside a paragraph");
    f.paragraphs.push_back(p);
    // Collects every paragraph from the begin's to the end's. The marks between them go when the
    // paragraphs are joined, so a mark carrying w:sectPr is refused.
    while (p != lastP) {
        pugi::xml_node pPr = p.child(mNames.pPr.c_str());
        if (pPr && pPr.child(mNames.sectPr.c_str())) refuse("it spans a section break");
        p = followingParagraph(p, mNames);
        if (!p) refuse("it spans table cells or other blocks");
        f.paragraphs.push_back(p);
    }

    // Counts the begins and ends in what removal takes. Example: begin, begin, end leaves depth 1
    // and is refused; an end before any begin takes depth below zero, stops the count and is
    // refused as well.
    int depth = 0;
    for (pugi::xml_node n : regionOf(f, mNames).content) {
        if (mNames.tag(n) != Tag::FldChar) continue;
        std::string_view type = n.attribute(mNames.fldCharType.c_str()).value();
        if (type == "begin") ++depth;
        if (type == "end" && --depth < 0) break;
    }
    if (depth != 0) refuse("the field characters in it are not in balance");

    const auto& segs = mMap.segments;
    auto seg =
        std::lower_bound(segs.begin(), segs.end(), start, [](const Segment& s, uint32_t p) { return s.start < p; });
    // Only the first text or character segment starting in [start, end) is looked at: its run is
    // taken if the segment lies directly in a run, and the search stops either way.
    for (; seg != segs.end() && seg->start < end; ++seg) {
        if (seg->kind != Segment::Kind::Text && seg->kind != Segment::Kind::Char) continue;
        if (mNames.tag(seg->node.parent()) == Tag::R) f.formatRun = seg->node.parent();
        break;
    }
    // Otherwise the simple field's first direct child run is taken, or the run that holds the
    // complex field's begin.
    if (!f.formatRun)
        f.formatRun = f.simple() ? f.first.find_child([&](pugi::xml_node c) { return mNames.tag(c) == Tag::R; })
                                 : f.first.parent();
    return f;
}

void removeFieldContent(const FieldSpan& f, Revisions* tracked, const xml::TagNames& names) {
    Region region = regionOf(f, names);
    if (tracked) {
        // The links and simple fields stay, holding only deleted runs, until the deletion is accepted.
        for (pugi::xml_node n : region.content) recordDeletion(n, *tracked, names);
        return;
    }
    // Without revisions, each recorded node leaves its run, then the links and simple fields are
    // unwrapped, then runs left without element children go to pruneEmpty.
    std::vector<pugi::xml_node> runs;
    for (pugi::xml_node n : region.content) {
        runs.push_back(n.parent());
        n.parent().remove_child(n);
    }
    // Content comes in document order, so the nodes of one run lie next to each other and unique
    // drops that run's repeats.
    runs.erase(std::unique(runs.begin(), runs.end()), runs.end());
    // Innermost first: what a link or simple field kept moves out to where it stood.
    for (auto w = region.wrappers.rbegin(); w != region.wrappers.rend(); ++w) {
        pugi::xml_node parent = w->parent();
        // w:fldData goes with its element and every other child moves out before it. Moving keeps
        // the nodes themselves, so the runs collected above can still be pruned after their
        // wrapper is gone.
        for (pugi::xml_node c = w->first_child(); c;) {
            pugi::xml_node following = c.next_sibling();
            if (xml::localName(c.name()) != "fldData") parent.insert_move_before(c, *w);
            c = following;
        }
        parent.remove_child(*w);
    }
    for (pugi::xml_node r : runs)
        if (!hasElementChildren(r, names, true)) pruneEmpty(r, names);
}

}  // namespace tarnwick::word
