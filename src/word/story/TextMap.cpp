#include "word/story/TextMap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "word/story/Revisions.h"
#include "word/story/XmlText.h"
#include "word/xml/Glyphs.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

class Builder {
public:
    Builder(TextMap& out, const xml::TagNames& names, StoryKind kind) : mOut(out), mNames(names), mKind(kind) {}

    void story(pugi::xml_node root) {
        if (mKind == StoryKind::FieldCode) {
            fieldCode(root);
            return;
        }
        topLevel(root.first_child(), pugi::xml_node());
    }

    // The container's children from first up to (not including) stop, each
    // recorded as a block of the map.
    void topLevel(pugi::xml_node first, pugi::xml_node stop) {
        xml::NestingGuard guard(mDepth);
        for (pugi::xml_node c = first; c && c != stop; c = c.next_sibling()) {
            mOut.blocks.push_back(
                {c, pos(), static_cast<uint32_t>(mOut.segments.size()), static_cast<uint32_t>(mOut.markers.size()),
                 static_cast<uint32_t>(mOut.objects.size()), static_cast<uint32_t>(mOut.unmatchable.size()),
                 static_cast<uint32_t>(mOut.rawSplits.size()), !mFields.empty()});
            blockChild(c);
        }
    }
    // Whether a complex field is still open (its end lies beyond what was built).
    bool fieldOpen() const { return !mFields.empty(); }

private:
    uint32_t pos() const { return static_cast<uint32_t>(mOut.text.size()); }
    void cut() { mOut.rawSplits.push_back(pos()); }
    void marker(pugi::xml_node n) { mOut.markers.push_back({pos(), n}); }
    void ch(char16_t c, Segment::Kind kind, pugi::xml_node node, bool matchable = true) {
        if (!matchable) mOut.unmatchable.push_back(pos());
        if (!matchable || kind == Segment::Kind::SectMark) {
            mOut.rawSplits.push_back(pos());
            mOut.rawSplits.push_back(pos() + 1);
        }
        mOut.segments.push_back({pos(), 1, kind, node});
        mOut.text.push_back(c);
    }
    void object(find::TextObject::Kind kind, uint32_t length = 1) {
        mOut.objects.push_back({pos(), pos() + length, kind});
    }
    // A field starts here; its end is set when it closes (a field that never
    // closes keeps length 0 and is never found as a whole).
    size_t openField() {
        object(find::TextObject::Kind::Field, 0);
        return mOut.objects.size() - 1;
    }
    void closeField(size_t index) { mOut.objects[index].end = pos(); }
    void textOf(pugi::xml_node t) {
        const char* v = t.text().get();
        if (!*v) return;
        uint32_t start = pos();
        appendUtf8(mOut.text, v);
        mOut.segments.push_back({start, pos() - start, Segment::Kind::Text, t});
    }

    // Block-level content: paragraphs, tables, block wrappers.
    void block(pugi::xml_node container) {
        xml::NestingGuard guard(mDepth);
        for (pugi::xml_node c : container.children()) blockChild(c);
    }
    void blockChild(pugi::xml_node c) {
        Tag t = mNames.tag(c);
        switch (t) {
            case Tag::P:
                paragraph(c);
                break;
            case Tag::Tbl:
                cut();
                table(c);
                cut();
                break;
            case Tag::Sdt:
                cut();
                marker(c);
                if (pugi::xml_node content = c.child(mNames.sdtContent.c_str())) block(content);
                cut();
                break;
            case Tag::CustomXml:
                cut();
                block(c);
                cut();
                break;
            case Tag::Ins:
            case Tag::MoveTo:
                block(c);
                break;
            default:
                if (isMarkerTag(t))
                    marker(c);
                else if (xml::localName(c.name()) == "AlternateContent")
                    cut();
                break;
        }
    }

    void table(pugi::xml_node n) {
        xml::NestingGuard guard(mDepth);
        for (pugi::xml_node c : n.children()) {
            Tag t = mNames.tag(c);
            if (t == Tag::Tr) {
                row(c);
            } else if (t == Tag::Sdt) {
                if (pugi::xml_node content = c.child(mNames.sdtContent.c_str())) table(content);
            } else if (t == Tag::CustomXml) {
                table(c);
            } else if (isMarkerTag(t)) {
                marker(c);
            }
        }
    }

    void row(pugi::xml_node tr) {
        rowContent(tr);
        ch(u'\a', Segment::Kind::CellMark, tr, false);
    }
    void rowContent(pugi::xml_node n) {
        xml::NestingGuard guard(mDepth);
        for (pugi::xml_node c : n.children()) {
            Tag t = mNames.tag(c);
            if (t == Tag::Tc) {
                cell(c);
            } else if (t == Tag::Sdt) {
                if (pugi::xml_node content = c.child(mNames.sdtContent.c_str())) rowContent(content);
            } else if (t == Tag::CustomXml) {
                rowContent(c);
            } else if (isMarkerTag(t)) {
                marker(c);
            }
        }
    }
    void cell(pugi::xml_node tc) {
        size_t before = mOut.segments.size();
        block(tc);
        // The cell's last paragraph mark is the cell mark.
        if (mOut.segments.size() > before && mOut.segments.back().kind == Segment::Kind::ParaMark) {
            Segment& s = mOut.segments.back();
            s.kind = Segment::Kind::CellMark;
            s.node = tc;
            mOut.text.back() = u'\a';
            mOut.unmatchable.push_back(s.start);
            mOut.rawSplits.push_back(s.start);
            mOut.rawSplits.push_back(s.start + 1);
        } else {
            ch(u'\a', Segment::Kind::CellMark, tc, false);
        }
    }

    void paragraph(pugi::xml_node p) {
        inlines(p);
        bool sectionEnd = false;
        if (pugi::xml_node pPr = p.child(mNames.pPr.c_str()))
            sectionEnd = static_cast<bool>(pPr.child(mNames.sectPr.c_str()));
        if (sectionEnd) {
            // The section break is found alone (^b, ^12), never as part of a longer match.
            object(find::TextObject::Kind::SectionBreak);
            ch(u'\f', Segment::Kind::SectMark, p);
        } else if (!(isDeletedMark(p, mNames) && followingParagraph(p, mNames)))
            ch(u'\r', Segment::Kind::ParaMark, p);  // a deleted mark joins its text with the next paragraph's
    }

    void inlines(pugi::xml_node container) {
        xml::NestingGuard guard(mDepth);
        for (pugi::xml_node c : container.children()) {
            Tag t = mNames.tag(c);
            switch (t) {
                case Tag::R:
                    run(c);
                    break;
                case Tag::Sdt:
                    marker(c);
                    if (pugi::xml_node content = c.child(mNames.sdtContent.c_str())) inlines(content);
                    break;
                case Tag::Hyperlink:
                case Tag::FldSimple:
                    // A link is a HYPERLINK field to Word, stored either way: both
                    // are fields, and no match crosses a field's edge.
                    cut();
                    marker(c);
                    if (mCodeDepth == 0) {
                        size_t field = openField();
                        inlines(c);
                        closeField(field);
                    } else {
                        inlines(c);
                    }
                    cut();
                    break;
                case Tag::SmartTag:
                case Tag::CustomXml:
                case Tag::Ins:
                case Tag::MoveTo:
                case Tag::Dir:
                case Tag::Bdo:
                    inlines(c);
                    break;
                case Tag::Del:
                case Tag::MoveFrom:
                case Tag::PPr:
                    break;
                default:
                    if (isMarkerTag(t)) {
                        marker(c);
                    } else if (t == Tag::Other) {
                        std::string_view ln = xml::localName(c.name());
                        if (ln == "AlternateContent") {
                            for (pugi::xml_node choice : c.children())
                                if (xml::localName(choice.name()) == "Choice") {
                                    inlines(choice);
                                    break;
                                }
                        } else if (ln == "oMath" || ln == "oMathPara") {
                            cut();
                        }
                    }
                    break;
            }
        }
    }

    void run(pugi::xml_node r) {
        bool hidden = xml::isHiddenRun(r, mNames);
        if (hidden) cut();
        for (pugi::xml_node c : r.children()) {
            Tag t = mNames.tag(c);
            bool visible = !hidden && mCodeDepth == 0;
            switch (t) {
                case Tag::T:
                    if (visible) textOf(c);
                    break;
                case Tag::FldChar: {
                    std::string_view type = c.attribute(mNames.fldCharType.c_str()).value();
                    cut();
                    marker(c);
                    if (type == "begin") {
                        // Fields inside another field's code are not shown, so not found.
                        mFieldObjects.push_back(mCodeDepth == 0 ? openField() : kNoObject);
                        mFields.push_back(true);
                        ++mCodeDepth;
                    } else if (type == "separate") {
                        if (!mFields.empty() && mFields.back()) {
                            mFields.back() = false;
                            --mCodeDepth;
                        }
                    } else if (type == "end") {
                        if (!mFields.empty()) {
                            if (mFields.back()) --mCodeDepth;
                            mFields.pop_back();
                            if (mFieldObjects.back() != kNoObject) closeField(mFieldObjects.back());
                            mFieldObjects.pop_back();
                        }
                    }
                    break;
                }
                case Tag::Drawing:
                case Tag::Pict:
                case Tag::Object:
                    if (visible && isInlineObject(c)) ch(0x01, Segment::Kind::Char, c);
                    break;
                case Tag::LastRenderedPageBreak:
                    marker(c);
                    break;
                default:
                    if (!visible) break;
                    if (auto glyph = xml::glyphOf(c, t, mNames)) {
                        if (t == Tag::FootnoteReference) object(find::TextObject::Kind::FootnoteMark);
                        if (t == Tag::EndnoteReference) object(find::TextObject::Kind::EndnoteMark);
                        ch(*glyph, Segment::Kind::Char, c);
                    } else if (t == Tag::Other && xml::localName(c.name()) == "AlternateContent" && isInlineObject(c))
                        ch(0x01, Segment::Kind::Char, c);
                    break;
            }
        }
        if (hidden) cut();
    }

    // The code of one complex field: every w:instrText from its begin to its
    // own separate (or end), nested fields' codes included.
    void fieldCode(pugi::xml_node begin) {
        int depth = 0;
        pugi::xml_node n = begin;
        auto next = [](pugi::xml_node x) {
            if (x.first_child()) return x.first_child();
            while (x) {
                if (x.next_sibling()) return x.next_sibling();
                x = x.parent();
            }
            return pugi::xml_node();
        };
        auto skip = [](pugi::xml_node x) {
            while (x && !x.next_sibling()) x = x.parent();
            return x ? x.next_sibling() : pugi::xml_node();
        };
        for (n = next(n); n;) {
            Tag t = mNames.tag(n);
            if (t == Tag::Del || t == Tag::MoveFrom) {
                n = skip(n);  // deleted content is not part of the code
                continue;
            }
            if (t == Tag::FldChar) {
                std::string_view type = n.attribute(mNames.fldCharType.c_str()).value();
                if (type == "begin") {
                    ++depth;
                } else if (type == "separate") {
                    if (depth == 0) return;
                } else if (type == "end") {
                    if (depth == 0) return;
                    --depth;
                }
                cut();
                marker(n);
            } else if (t == Tag::InstrText) {
                textOf(n);
            } else if (t == Tag::P && n != begin) {
                cut();
            }
            n = next(n);
        }
    }

    TextMap& mOut;
    const xml::TagNames& mNames;
    StoryKind mKind;
    static constexpr size_t kNoObject = SIZE_MAX;
    std::vector<bool> mFields;          // open fields: true while in their code
    std::vector<size_t> mFieldObjects;  // their entries in mOut.objects (kNoObject: not shown)
    int mCodeDepth = 0;
    int mDepth = 0;  // nesting of the walk
};

}  // namespace

namespace {

bool isInlineObject(pugi::xml_node n, int& depth) {
    xml::NestingGuard guard(depth);
    std::string_view ln = xml::localName(n.name());
    if (ln == "object") return true;
    if (ln == "drawing") {
        for (pugi::xml_node c : n.children())
            if (xml::localName(c.name()) == "inline") return true;
        return false;
    }
    if (ln == "pict") {
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element) continue;
            std::string_view style = c.attribute("style").value();
            if (style.find("position:absolute") != std::string_view::npos) return false;
        }
        return true;
    }
    if (ln == "AlternateContent") {
        for (pugi::xml_node c : n.children()) {
            if (xml::localName(c.name()) != "Choice") continue;
            for (pugi::xml_node d : c.children())
                if (isInlineObject(d, depth)) return true;
            return false;
        }
    }
    return false;
}

}  // namespace

bool isInlineObject(pugi::xml_node n) {
    int depth = 0;
    return isInlineObject(n, depth);
}

namespace {

void sortSplits(TextMap& map) {
    map.splits = map.rawSplits;
    std::sort(map.splits.begin(), map.splits.end());
    map.splits.erase(std::unique(map.splits.begin(), map.splits.end()), map.splits.end());
}

// Where each of a block's shares of the map begins, or the map's ends past the last block.
TextMap::Block blockEdge(const TextMap& map, size_t index) {
    if (index < map.blocks.size()) return map.blocks[index];
    return {pugi::xml_node(),
            static_cast<uint32_t>(map.text.size()),
            static_cast<uint32_t>(map.segments.size()),
            static_cast<uint32_t>(map.markers.size()),
            static_cast<uint32_t>(map.objects.size()),
            static_cast<uint32_t>(map.unmatchable.size()),
            static_cast<uint32_t>(map.rawSplits.size()),
            false};
}

// Appends the old map's blocks [from, to) to out, their positions moved to where out has got to.
void copyBlocks(const TextMap& old, size_t from, size_t to, TextMap& out) {
    if (from >= to) return;
    const TextMap::Block a = blockEdge(old, from), b = blockEdge(old, to);
    const int64_t shift = static_cast<int64_t>(out.text.size()) - a.start;
    auto moved = [shift](uint32_t p) { return static_cast<uint32_t>(p + shift); };
    out.text.append(old.text, a.start, b.start - a.start);
    for (uint32_t i = a.segments; i < b.segments; ++i) {
        out.segments.push_back(old.segments[i]);
        out.segments.back().start = moved(out.segments.back().start);
    }
    for (uint32_t i = a.markers; i < b.markers; ++i)
        out.markers.push_back({moved(old.markers[i].position), old.markers[i].node});
    for (uint32_t i = a.objects; i < b.objects; ++i) {
        find::TextObject o = old.objects[i];
        o.start = moved(o.start);
        o.end = moved(o.end);
        out.objects.push_back(o);
    }
    for (uint32_t i = a.unmatchable; i < b.unmatchable; ++i) out.unmatchable.push_back(moved(old.unmatchable[i]));
    for (uint32_t i = a.rawSplits; i < b.rawSplits; ++i) out.rawSplits.push_back(moved(old.rawSplits[i]));
    for (size_t i = from; i < to; ++i) {
        TextMap::Block k = old.blocks[i];
        k.start = moved(k.start);
        k.segments = static_cast<uint32_t>(out.segments.size() - (b.segments - old.blocks[i].segments));
        k.markers = static_cast<uint32_t>(out.markers.size() - (b.markers - old.blocks[i].markers));
        k.objects = static_cast<uint32_t>(out.objects.size() - (b.objects - old.blocks[i].objects));
        k.unmatchable = static_cast<uint32_t>(out.unmatchable.size() - (b.unmatchable - old.blocks[i].unmatchable));
        k.rawSplits = static_cast<uint32_t>(out.rawSplits.size() - (b.rawSplits - old.blocks[i].rawSplits));
        out.blocks.push_back(k);
    }
}

}  // namespace

size_t blockAt(const TextMap& map, uint32_t pos) {
    // The first block that starts after pos, less one; blocks without characters that
    // start at pos come before the one that holds it.
    auto it = std::upper_bound(map.blocks.begin(), map.blocks.end(), pos,
                               [](uint32_t p, const TextMap::Block& b) { return p < b.start; });
    return it == map.blocks.begin() ? 0 : static_cast<size_t>(it - map.blocks.begin()) - 1;
}

std::shared_ptr<const xml::TagNames> wordTagNames() {
    static const auto names = std::make_shared<const xml::TagNames>("w:");
    return names;
}

TextMap buildTextMap(pugi::xml_node root, StoryKind kind) {
    TextMap map;
    std::string prefix = xml::wordPrefix(root);
    if (prefix != map.names->prefix) map.names = std::make_shared<const xml::TagNames>(std::move(prefix));
    Builder(map, *map.names, kind).story(root);
    sortSplits(map);
    return map;
}

std::vector<std::pair<size_t, size_t>> blocksTouched(const TextMap& map,
                                                     const std::vector<std::pair<uint32_t, uint32_t>>& spans) {
    std::vector<std::pair<size_t, size_t>> ranges;
    if (map.blocks.empty()) return ranges;
    const size_t last = map.blocks.size() - 1;
    for (auto [start, end] : spans) {
        // The character before the span may take the new text; the paragraph holding the
        // character at its end is joined to the span's when a paragraph mark goes. Edits
        // never remove those two paragraphs, nor move anything outside the blocks between them.
        size_t a = blockAt(map, start > 0 ? start - 1 : 0);
        size_t b = std::min(blockAt(map, end), last);
        // Ranges that overlap or touch become one: the blocks between two ranges stay untouched,
        // so the rebuild can start and stop at them.
        if (!ranges.empty() && a <= ranges.back().second + 1)
            ranges.back().second = std::max(ranges.back().second, b);
        else
            ranges.emplace_back(a, b);
    }
    return ranges;
}

namespace {

// The text with each splice's span replaced by its text; shifts[i]: the
// change of length of splices 0..i. Where every splice lengthens the text so
// far (or every one shortens it), the text between two splices moves in
// place, each unit once — from the last splice back, or from the first on —
// so nothing is overwritten before it has moved; otherwise it is copied.
void spliceInPlace(std::u16string& text, const std::vector<TextSplice>& splices, const std::vector<int64_t>& shifts) {
    const size_t oldSize = text.size();
    const int64_t growth = shifts.back();
    const auto units = [](size_t n) { return n * sizeof(char16_t); };
    if (std::all_of(shifts.begin(), shifts.end(), [](int64_t c) { return c >= 0; })) {
        text.resize(oldSize + static_cast<size_t>(growth));
        char16_t* t = text.data();
        size_t end = oldSize;  // the end of the old text still to move
        for (size_t i = splices.size(); i-- > 0;) {
            const TextSplice& s = splices[i];
            std::memmove(t + s.end + shifts[i], t + s.end, units(end - s.end));
            const int64_t before = i > 0 ? shifts[i - 1] : 0;
            std::memcpy(t + s.start + before, s.text.data(), units(s.text.size()));
            end = s.start;
        }
    } else if (std::all_of(shifts.begin(), shifts.end(), [](int64_t c) { return c <= 0; })) {
        char16_t* t = text.data();
        for (size_t i = 0; i < splices.size(); ++i) {
            const TextSplice& s = splices[i];
            const int64_t before = i > 0 ? shifts[i - 1] : 0;
            std::memcpy(t + s.start + before, s.text.data(), units(s.text.size()));
            const size_t next = i + 1 < splices.size() ? splices[i + 1].start : oldSize;
            std::memmove(t + s.end + shifts[i], t + s.end, units(next - s.end));
        }
        text.resize(static_cast<size_t>(static_cast<int64_t>(oldSize) + growth));
    } else {
        std::u16string out;
        out.reserve(static_cast<size_t>(static_cast<int64_t>(oldSize) + growth));
        uint32_t copied = 0;
        for (const TextSplice& s : splices) {
            out.append(text, copied, s.start - copied);
            out.append(s.text);
            copied = s.end;
        }
        out.append(text, copied, std::u16string::npos);
        text = std::move(out);
    }
}

}  // namespace

void spliceText(TextMap& map, const std::vector<TextSplice>& splices) {
    if (splices.empty()) return;
    // Every position at or past a splice's end moves by the change of all splices up to it;
    // nothing lies inside a splice, which is inside one text element.
    std::vector<uint32_t> ends;
    std::vector<int64_t> shifts;
    ends.reserve(splices.size());
    shifts.reserve(splices.size());
    int64_t total = 0;
    for (const TextSplice& s : splices) {
        const int64_t change = static_cast<int64_t>(s.text.size()) - (s.end - s.start);
        map.segments[s.segment].length = static_cast<uint32_t>(map.segments[s.segment].length + change);
        total += change;
        ends.push_back(s.end);
        shifts.push_back(total);
    }
    spliceInPlace(map.text, splices, shifts);
    // Each list holds its positions mostly in ascending order: the splice
    // that moves the next one is looked for on from the last one's, so a
    // story of many segments and many splices is moved in one walk.
    size_t k = 0;       // the splices ending at or before `seen`
    uint32_t seen = 0;  // the last position moved
    auto moved = [&](uint32_t p) {
        if (p < seen) k = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), p) - ends.begin());
        while (k < ends.size() && ends[k] <= p) ++k;
        seen = p;
        return k == 0 ? p : static_cast<uint32_t>(p + shifts[k - 1]);
    };
    // The lists in ascending order are moved span by span: positions before
    // the first splice's end stay, those from one splice's end to the next's
    // move by the change up to the first.
    auto moveFrom = [&](auto& list, auto position) {
        auto it = std::partition_point(list.begin(), list.end(), [&](auto& x) { return position(x) < ends[0]; });
        for (size_t s = 0; s < ends.size() && it != list.end(); ++s) {
            const uint32_t stop = s + 1 < ends.size() ? ends[s + 1] : UINT32_MAX;
            const auto shift = static_cast<uint32_t>(shifts[s]);  // modulo 2^32: a shrink wraps back
            for (; it != list.end() && position(*it) < stop; ++it) position(*it) += shift;
        }
    };
    moveFrom(map.segments, [](auto& g) -> uint32_t& { return g.start; });
    moveFrom(map.unmatchable, [](auto& p) -> uint32_t& { return p; });
    moveFrom(map.blocks, [](auto& b) -> uint32_t& { return b.start; });
    moveFrom(map.splits, [](auto& p) -> uint32_t& { return p; });
    // A field's end lies past its start, markers and the edges of each block
    // are listed as the walk met them: these lists are moved whole.
    k = 0, seen = 0;
    for (Marker& m : map.markers) m.position = moved(m.position);
    k = 0, seen = 0;
    for (find::TextObject& o : map.objects) {
        o.start = moved(o.start);
        o.end = moved(o.end);
    }
    k = 0, seen = 0;
    for (uint32_t& p : map.rawSplits) p = moved(p);
    // A splice that empties its span can bring two edges together.
    map.splits.erase(std::unique(map.splits.begin(), map.splits.end()), map.splits.end());
}

bool rebuildBlocks(TextMap& map, pugi::xml_node root, StoryKind kind,
                   const std::vector<std::pair<size_t, size_t>>& ranges) {
    if (kind == StoryKind::FieldCode || kind == StoryKind::Scratch || ranges.empty()) return false;
    TextMap out;
    out.names = map.names;
    out.text.reserve(map.text.size() + 64);
    out.segments.reserve(map.segments.size() + 16);
    const xml::TagNames& names = *out.names;
    size_t copied = 0;
    for (auto [first, last] : ranges) {
        // A complex field open across a range's edge needs the state of the whole walk.
        if (blockEdge(map, first).open || blockEdge(map, last + 1).open) return false;
        copyBlocks(map, copied, first, out);
        pugi::xml_node begin = first > 0 ? map.blocks[first - 1].node.next_sibling() : root.first_child();
        Builder builder(out, names, kind);
        builder.topLevel(begin, blockEdge(map, last + 1).node);
        if (builder.fieldOpen()) return false;
        copied = last + 1;
    }
    copyBlocks(map, copied, map.blocks.size(), out);
    sortSplits(out);
    map = std::move(out);
    return true;
}

}  // namespace tarnwick::word
