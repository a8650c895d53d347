// One replacement on a story's current map, in named steps: find the
// characters to delete, mark where the new text goes, delete, insert, and
// tidy up. Later positions may be edited before earlier ones without
// rebuilding the map: everything before the edit keeps its nodes and offsets
// (a split keeps the prefix in the original node). A whole field found with ^d
// is removed as one piece (FieldSpan.h) and the new text takes its place.
#include <algorithm>
#include <cstring>
#include <functional>

#include "word/EngineError.h"
#include "word/story/FieldSpan.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"
#include "word/story/XmlText.h"
#include "word/xml/Glyphs.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

// The placeholder element marks the insertion point while the XML around it changes.
constexpr const char* kAnchorName = "tarnwick-edit-anchor";

// A part of one segment that the edit deletes.
struct Piece {
    Segment seg;
    uint32_t from, to;  // local range inside the segment
};

struct InsertionPoint {
    pugi::xml_node placeholder;
    std::string textName;  // w:t, or w:instrText in a field code
};

const Segment* segmentAt(const TextMap& map, uint32_t pos) {
    const auto& segs = map.segments;
    auto it = std::upper_bound(segs.begin(), segs.end(), pos, [](uint32_t p, const Segment& s) { return p < s.start; });
    if (it == segs.begin()) return nullptr;
    --it;
    return pos < it->start + it->length ? &*it : nullptr;
}

std::vector<Piece> piecesToDelete(const TextMap& map, uint32_t s, uint32_t e) {
    std::vector<Piece> doomed;
    auto it = std::upper_bound(map.segments.begin(), map.segments.end(), s,
                               [](uint32_t p, const Segment& sg) { return p < sg.start; });
    if (it != map.segments.begin()) --it;
    for (; it != map.segments.end() && it->start < e; ++it) {
        uint32_t a = std::max(s, it->start), b = std::min(e, it->start + it->length);
        if (a >= b) continue;
        doomed.push_back({*it, a - it->start, b - it->start});
    }
    return doomed;
}

// The last paragraph of a container (nested in a cell or content control if need be).
// Iterative: the search may enter any element, however deep.
pugi::xml_node lastParagraph(pugi::xml_node from, const xml::TagNames& names) {
    pugi::xml_node n = from.last_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            if (names.tag(n) == Tag::P) return n;
            if (n.last_child()) {
                n = n.last_child();
                continue;
            }
        }
        while (n != from && !n.previous_sibling()) n = n.parent();
        if (n == from) return pugi::xml_node();
        n = n.previous_sibling();
    }
    return pugi::xml_node();
}

// Splits a text element at cutAt: the prefix stays, the rest moves to a twin
// after it, and pieces to delete in the rest follow it there.
void splitTextElement(pugi::xml_node tnode, uint32_t cutAt, std::vector<Piece>& doomed) {
    std::u16string whole = elementText(tnode);
    pugi::xml_node twin = tnode.parent().insert_copy_after(tnode, tnode);
    setElementText(tnode, std::u16string_view(whole).substr(0, cutAt));
    setElementText(twin, std::u16string_view(whole).substr(cutAt));
    for (Piece& pc : doomed) {
        if (pc.seg.node == tnode) {
            pc.seg.node = twin;
            pc.from -= cutAt;
            pc.to -= cutAt;
        }
    }
}

// Where the new text goes: an insertion continues the character before it,
// a replacement takes the place of its first character.
InsertionPoint placeInsertionPoint(const TextMap& map, pugi::xml_node root, uint32_t s, uint32_t e,
                                   std::vector<Piece>& doomed, const xml::TagNames& names) {
    InsertionPoint at{pugi::xml_node(), names.q("t")};
    auto placeBefore = [&](pugi::xml_node ref) { at.placeholder = ref.parent().insert_child_before(kAnchorName, ref); };
    auto placeAfter = [&](pugi::xml_node ref) { at.placeholder = ref.parent().insert_child_after(kAnchorName, ref); };
    auto placeAtEnd = [&](pugi::xml_node p) { at.placeholder = p.append_child(kAnchorName); };

    const Segment* first = nullptr;
    uint32_t firstOffset = 0;
    bool afterPrevious = false;
    if (s == e && s > 0) {
        const Segment* prev = segmentAt(map, s - 1);
        if (prev && (prev->kind == Segment::Kind::Text || prev->kind == Segment::Kind::Char)) {
            first = prev;
            firstOffset = s - 1 - prev->start;
            afterPrevious = true;
        }
    }
    if (!first) {
        first = s < map.text.size() ? segmentAt(map, s) : nullptr;
        firstOffset = first ? s - first->start : 0;
    }
    if (!first && !map.segments.empty() && s >= map.text.size()) {
        first = &map.segments.back();
        firstOffset = first->length - 1;
        afterPrevious = true;
    }

    if (!first) {
        pugi::xml_node p = names.tag(root) == Tag::P ? root : lastParagraph(root, names);
        if (!p) {
            // A container without paragraphs: the new one goes before the body's section properties.
            pugi::xml_node sect = root.child(names.sectPr.c_str());
            p = sect ? root.insert_child_before(names.q("p").c_str(), sect) : root.append_child(names.q("p").c_str());
        }
        placeAtEnd(p);
    } else if (first->kind == Segment::Kind::Text) {
        pugi::xml_node tnode = first->node;
        at.textName = tnode.name();
        uint32_t cutAt = afterPrevious ? firstOffset + 1 : firstOffset;
        if (cutAt == 0) {
            placeBefore(tnode);
        } else if (cutAt >= first->length) {
            placeAfter(tnode);
        } else {
            splitTextElement(tnode, cutAt, doomed);
            placeAfter(tnode);
        }
    } else if (first->kind == Segment::Kind::Char) {
        if (afterPrevious)
            placeAfter(first->node);
        else
            placeBefore(first->node);
    } else {
        // A paragraph, section or cell mark: the new text ends that paragraph.
        pugi::xml_node p = first->node;
        if (names.tag(p) != Tag::P) p = lastParagraph(p, names);
        if (!p) throw EngineError(kErrBadValue, "Text cannot be inserted at the end of a table row.");
        placeAtEnd(p);
    }
    return at;
}

// Moves a section break carried by a w:pPr into target's w:pPr, before any w:pPrChange.
void moveSectionBreak(pugi::xml_node sect, pugi::xml_node targetPPr, const xml::TagNames& names) {
    pugi::xml_node change = targetPPr.child(names.q("pPrChange").c_str());
    if (change)
        targetPPr.insert_move_before(sect, change);
    else
        targetPPr.append_move(sect);
}

// Deleting a paragraph mark joins the paragraph with the next one; a story's last mark stays.
void joinWithNextParagraph(pugi::xml_node p, const xml::TagNames& names) {
    pugi::xml_node next = followingParagraph(p, names);
    if (!next) return;
    while (p.next_sibling() != next) p.append_move(p.next_sibling());
    pugi::xml_node nextPPr;
    for (pugi::xml_node c = next.first_child(); c;) {
        pugi::xml_node following = c.next_sibling();
        if (names.tag(c) == Tag::PPr)
            nextPPr = c;
        else
            p.append_move(c);
        c = following;
    }
    if (nextPPr) {
        if (pugi::xml_node sect = nextPPr.child(names.sectPr.c_str())) {
            pugi::xml_node pPr = p.child(names.pPr.c_str());
            if (!pPr) pPr = p.prepend_child(names.pPr.c_str());
            moveSectionBreak(sect, pPr, names);
        }
    }
    next.parent().remove_child(next);
}

void removeAndPrune(pugi::xml_node n, const xml::TagNames& names) {
    pugi::xml_node parent = n.parent();
    parent.remove_child(n);
    pruneEmpty(parent, names);
}

// The characters [from, to) of a text element in an element of their own.
pugi::xml_node separateText(pugi::xml_node n, uint32_t from, uint32_t to) {
    std::u16string whole = elementText(n);
    if (to < whole.size()) {
        pugi::xml_node rest = n.parent().insert_copy_after(n, n);
        setElementText(rest, std::u16string_view(whole).substr(to));
    }
    if (from > 0) {
        pugi::xml_node own = n.parent().insert_copy_after(n, n);
        setElementText(n, std::u16string_view(whole).substr(0, from));
        n = own;
    }
    setElementText(n, std::u16string_view(whole).substr(from, to - from));
    return n;
}

// Tracked: the replaced characters stay in the XML as deletions.
void recordPieces(const std::vector<Piece>& doomed, const TextMap& map, Revisions& revisions,
                  const xml::TagNames& names) {
    for (size_t i = doomed.size(); i-- > 0;) {
        const Piece& pc = doomed[i];
        pugi::xml_node n = pc.seg.node;
        switch (pc.seg.kind) {
            case Segment::Kind::Text:
                recordDeletion(separateText(n, pc.from, pc.to), revisions, names);
                break;
            case Segment::Kind::Char: {
                char16_t c = map.text[pc.seg.start];
                if (c == 0x01 || c == 0x02 || c == 0x05) break;  // objects and references stay
                recordDeletion(n, revisions, names);
                break;
            }
            case Segment::Kind::ParaMark:
                if (followingParagraph(n, names) && !recordMarkDeletion(n, revisions, names))
                    joinWithNextParagraph(n, names);
                break;
            case Segment::Kind::CellMark:
            case Segment::Kind::SectMark:
                break;  // never deleted
        }
    }
}

// Deletes the replaced characters, last first, so earlier pieces keep their offsets.
void deletePieces(const std::vector<Piece>& doomed, const TextMap& map, const xml::TagNames& names) {
    for (size_t i = doomed.size(); i-- > 0;) {
        const Piece& pc = doomed[i];
        pugi::xml_node n = pc.seg.node;
        switch (pc.seg.kind) {
            case Segment::Kind::Text: {
                std::u16string whole = elementText(n);
                whole.erase(pc.from, pc.to - pc.from);
                if (whole.empty())
                    removeAndPrune(n, names);
                else
                    setElementText(n, whole);
                break;
            }
            case Segment::Kind::Char: {
                char16_t c = map.text[pc.seg.start];
                if (c == 0x01 || c == 0x02 || c == 0x05) break;  // objects and references stay
                removeAndPrune(n, names);
                break;
            }
            case Segment::Kind::ParaMark:
                joinWithNextParagraph(n, names);
                break;
            case Segment::Kind::CellMark:
            case Segment::Kind::SectMark:
                break;  // never deleted
        }
    }
}

// Writes new text into runs: characters as their elements, paragraph
// marks as new paragraphs, formatting from the run at the insertion point.
// Tracked, every new run lies in a w:ins and every new mark is recorded inserted.
class TextInserter {
public:
    TextInserter(const InsertionPoint& at, const xml::TagNames& names, Revisions* tracked = nullptr,
                 pugi::xml_node rPrSource = pugi::xml_node())
        : mAt(at), mNames(names), mHost(at.placeholder.parent()), mTracked(tracked) {
        mInRun = names.tag(mHost) == Tag::R;
        if (mTracked || rPrSource) {
            mRPrSource = rPrSource;
        } else if (mInRun) {
            mRPrSource = mHost.child(names.rPr.c_str());
        } else if (pugi::xml_node pPr = mHost.child(names.pPr.c_str())) {
            mRPrSource = pPr.child(names.rPr.c_str());
        }
    }

    void insert(std::u16string_view repl) {
        std::vector<std::u16string_view> pieces = paragraphPieces(repl);
        if (!pieces.front().empty()) {
            if (mInRun)
                fill(mHost, mAt.placeholder, pieces.front());
            else
                fill(newRunBefore(mHost, mAt.placeholder), pugi::xml_node(), pieces.front());
        }
        if (pieces.size() > 1) insertParagraphs(pieces);
    }

private:
    // The replacement cut at its paragraph marks ("\r", "\n" or "\r\n").
    static std::vector<std::u16string_view> paragraphPieces(std::u16string_view repl) {
        std::vector<std::u16string_view> pieces;
        size_t a = 0;
        for (size_t i = 0; i < repl.size(); ++i) {
            if (repl[i] == u'\r' || repl[i] == u'\n') {
                pieces.push_back(repl.substr(a, i - a));
                if (repl[i] == u'\r' && i + 1 < repl.size() && repl[i + 1] == u'\n') ++i;
                a = i + 1;
            }
        }
        pieces.push_back(repl.substr(a));
        return pieces;
    }

    pugi::xml_node newRunBefore(pugi::xml_node parent, pugi::xml_node ref) {
        if (mTracked && mNames.tag(parent) != Tag::Ins) {
            parent = mTracked->add(parent, ref, "ins", mNames);
            ref = pugi::xml_node();
        }
        pugi::xml_node r =
            ref ? parent.insert_child_before(mNames.q("r").c_str(), ref) : parent.append_child(mNames.q("r").c_str());
        if (mRPrSource) {
            pugi::xml_node rPr = r.append_copy(mRPrSource);
            rPr.set_name(mNames.rPr.c_str());
            // A paragraph mark's revision marks are not run formatting.
            for (const char* drop : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
                while (pugi::xml_node x = rPr.child(mNames.q(drop).c_str())) rPr.remove_child(x);
        }
        return r;
    }

    // Content of one paragraph piece inserted before `ref` inside run `r`.
    void fill(pugi::xml_node r, pugi::xml_node ref, std::u16string_view piece) {
        std::u16string chunk;
        auto flush = [&] {
            if (chunk.empty()) return;
            pugi::xml_node prev = ref ? ref.previous_sibling() : r.last_child();
            if (prev && std::strcmp(prev.name(), mAt.textName.c_str()) == 0) {
                setElementText(prev, elementText(prev) + chunk);
            } else {
                pugi::xml_node tn =
                    ref ? r.insert_child_before(mAt.textName.c_str(), ref) : r.append_child(mAt.textName.c_str());
                setElementText(tn, chunk);
            }
            chunk.clear();
        };
        for (char16_t c : piece) {
            auto element = xml::elementOf(c);
            if (!element) {
                chunk.push_back(c);
                continue;
            }
            flush();
            xml::insertGlyphElement(r, ref, *element, mNames);
        }
        flush();
    }

    // Moves everything after the placeholder, up to paragraph p, into target,
    // keeping the wrappers (and their properties) it sat in.
    void moveTail(pugi::xml_node p, pugi::xml_node target) {
        std::vector<pugi::xml_node> chain;
        for (pugi::xml_node x = mAt.placeholder; x != p; x = x.parent()) chain.push_back(x);
        std::reverse(chain.begin(), chain.end());  // chain[0] is a child of p
        std::function<void(size_t, pugi::xml_node)> split = [&](size_t i, pugi::xml_node into) {
            pugi::xml_node child = chain[i];
            if (child != mAt.placeholder) {
                pugi::xml_node shell = into.append_child(child.name());
                for (pugi::xml_attribute a : child.attributes()) shell.append_attribute(a.name()) = a.value();
                for (pugi::xml_node c : child.children()) {
                    Tag t = mNames.tag(c);
                    if (t == Tag::RPr || t == Tag::SdtPr || t == Tag::SdtEndPr || t == Tag::SmartTagPr ||
                        t == Tag::CustomXmlPr)
                        shell.append_copy(c);
                }
                split(i + 1, shell);
                if (!hasElementChildren(shell, mNames, true)) into.remove_child(shell);
            }
            for (pugi::xml_node c = child.next_sibling(); c;) {
                pugi::xml_node following = c.next_sibling();
                into.append_move(c);
                c = following;
            }
        };
        split(0, target);
    }

    // The pieces after the first become paragraphs; the last opens the paragraph that keeps the tail.
    void insertParagraphs(const std::vector<std::u16string_view>& pieces) {
        pugi::xml_node p = mAt.placeholder;
        while (p && mNames.tag(p) != Tag::P) p = p.parent();
        if (!p) throw EngineError(kErrBadValue, "A paragraph mark cannot be inserted here.");
        pugi::xml_node pPr = p.child(mNames.pPr.c_str());
        auto newParagraph = [&](pugi::xml_node after) {
            pugi::xml_node q = p.parent().insert_child_after(mNames.q("p").c_str(), after);
            if (pPr) {
                pugi::xml_node copy = q.append_copy(pPr);
                if (pugi::xml_node sect = copy.child(mNames.sectPr.c_str())) copy.remove_child(sect);
            }
            return q;
        };
        pugi::xml_node last = newParagraph(p);
        moveTail(p, last);
        if (pPr) {
            // The section break stays with the paragraph mark that ends the section: the last one.
            if (pugi::xml_node sect = pPr.child(mNames.sectPr.c_str()))
                moveSectionBreak(sect, last.child(mNames.pPr.c_str()), mNames);
        }
        pugi::xml_node after = p;
        std::vector<pugi::xml_node> newMarks{p};  // the original mark now ends the last paragraph
        for (size_t i = 1; i + 1 < pieces.size(); ++i) {
            pugi::xml_node q = newParagraph(after);
            if (!pieces[i].empty()) fill(newRunBefore(q, pugi::xml_node()), pugi::xml_node(), pieces[i]);
            after = q;
            newMarks.push_back(q);
        }
        if (mTracked)
            for (pugi::xml_node q : newMarks) markInserted(q);
        if (!pieces.back().empty()) {
            pugi::xml_node ref = last.first_child();
            if (ref && mNames.tag(ref) == Tag::PPr) ref = ref.next_sibling();
            fill(newRunBefore(last, ref), pugi::xml_node(), pieces.back());
        }
    }

    // A new mark carries none of the revision marks the copied properties had.
    void markInserted(pugi::xml_node q) {
        if (pugi::xml_node pPr = q.child(mNames.pPr.c_str()))
            if (pugi::xml_node rPr = pPr.child(mNames.rPr.c_str()))
                for (const char* drop : {"ins", "del", "moveFrom", "moveTo"})
                    while (pugi::xml_node x = rPr.child(mNames.q(drop).c_str())) rPr.remove_child(x);
        recordMarkInsertion(q, *mTracked, mNames);
    }

    const InsertionPoint& mAt;
    const xml::TagNames& mNames;
    pugi::xml_node mHost;
    Revisions* mTracked;
    pugi::xml_node mRPrSource;
    bool mInRun = false;
};

// Removes the placeholder; text elements the edit left side by side become one again.
void removePlaceholder(pugi::xml_node placeholder, const xml::TagNames& names) {
    pugi::xml_node parent = placeholder.parent();
    pugi::xml_node before = placeholder.previous_sibling(), after = placeholder.next_sibling();
    parent.remove_child(placeholder);
    if (before && after && std::strcmp(before.name(), after.name()) == 0) {
        Tag t = names.tag(before);
        if (t == Tag::T || t == Tag::InstrText) {
            setElementText(before, elementText(before) + elementText(after));
            parent.remove_child(after);
        }
    }
    pruneEmpty(parent, names);
}

// The new text goes where the field begins: beside its begin's run, or beside
// the link or simple field (after it when tracked, so the insertion follows the deletion).
pugi::xml_node placeFieldAnchor(const FieldSpan& field, bool tracked, const xml::TagNames& names) {
    pugi::xml_node ref = field.first;
    bool after = tracked;
    if (!field.simple()) {
        ref = field.first.parent();
        after = false;
        for (pugi::xml_node c = field.first.previous_sibling(); c && !after; c = c.previous_sibling())
            after = c.type() == pugi::node_element && names.tag(c) != Tag::RPr;
    }
    return after ? ref.parent().insert_child_after(kAnchorName, ref)
                 : ref.parent().insert_child_before(kAnchorName, ref);
}

// A field that spans paragraphs leaves one: each mark inside it is deleted (or recorded deleted).
void joinFieldParagraphs(const std::vector<pugi::xml_node>& paragraphs, Revisions* tracked,
                         const xml::TagNames& names) {
    for (size_t i = paragraphs.size() - 1; i-- > 0;) {
        pugi::xml_node p = paragraphs[i];
        if (tracked && (isDeletedMark(p, names) || recordMarkDeletion(p, *tracked, names))) continue;
        joinWithNextParagraph(p, names);
    }
}

// The whole field gives way to the new text, which takes the formatting of its first result run.
void replaceField(const FieldSpan& field, std::u16string_view repl, Revisions* tracked, const xml::TagNames& names) {
    pugi::xml_document held;  // the formatting outlives the run it came from
    pugi::xml_node rPr;
    if (field.formatRun)
        if (pugi::xml_node source = field.formatRun.child(names.rPr.c_str())) rPr = held.append_copy(source);
    InsertionPoint at{placeFieldAnchor(field, tracked != nullptr, names), names.q("t")};
    removeFieldContent(field, tracked, names);
    joinFieldParagraphs(field.paragraphs, tracked, names);
    if (tracked) {
        pugi::xml_node markFormat = openInsertion(at.placeholder, *tracked, names);
        TextInserter(at, names, tracked, rPr ? rPr : markFormat).insert(repl);
    } else {
        TextInserter(at, names, nullptr, rPr).insert(repl);
    }
    removePlaceholder(at.placeholder, names);
}

}  // namespace

void Story::edit(int32_t start, int32_t end, std::u16string_view repl, const FieldSpan* field) {
    build();
    const TextMap& map = *mData;
    const xml::TagNames& names = *map.names;
    Revisions& revisions = this->revisions();
    // Property-like places (field codes, the scratch story) are changed directly, as in Word.
    bool tracked = mPart && revisions.tracking() && mKind != StoryKind::FieldCode && mKind != StoryKind::Scratch;
    if (field) {
        replaceField(*field, repl, tracked ? &revisions : nullptr, names);
        return;
    }
    auto s = static_cast<uint32_t>(start), e = static_cast<uint32_t>(end);
    std::vector<Piece> doomed = piecesToDelete(map, s, e);
    InsertionPoint at = placeInsertionPoint(map, mRoot, s, e, doomed, names);
    if (tracked) {
        recordPieces(doomed, map, revisions, names);
        pugi::xml_node rPrSource = openInsertion(at.placeholder, revisions, names);
        TextInserter(at, names, &revisions, rPrSource).insert(repl);
    } else {
        deletePieces(doomed, map, names);
        TextInserter(at, names).insert(repl);
    }
    removePlaceholder(at.placeholder, names);
}

}  // namespace tarnwick::word
