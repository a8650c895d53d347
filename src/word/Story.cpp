/*
 * A story's XML is turned, lazily, into a flat UTF-16 text with a map back to the tree. Segments
 * tie stretches of text to nodes, markers hold zero-width elements at positions, split points
 * bound search windows, and some positions are marked as never matchable. Builder makes the map in
 * one walk, and build caches it. replace and replaceMany clean and check the new text, apply the
 * same edits to mirror trees, change the XML in place through edit, then call invalidate and mark
 * the part changed. edit puts a placeholder where the new text goes, deletes the covered
 * characters, inserts runs and paragraphs at the placeholder, then removes it and joins
 * neighbours.
 */
#include "word/Story.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "base/Utf.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/package/Package.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

// Name of the temporary element edit inserts and always removes again. It has no word prefix, so
// Names::tag sees it as Tag::Other.
constexpr const char* kAnchorName = "tarnwick-edit-anchor";

// The WordprocessingML local names the text map tells apart; any other element is Tag::Other.
enum class Tag : uint8_t {
    Other,
    P,
    R,
    T,
    InstrText,
    DelText,
    DelInstrText,
    Tab,
    PTab,
    Br,
    Cr,
    Sym,
    NoBreakHyphen,
    SoftHyphen,
    Drawing,
    Pict,
    Object,
    FootnoteReference,
    EndnoteReference,
    CommentReference,
    FldChar,
    FldSimple,
    Tbl,
    Tr,
    Tc,
    Sdt,
    SdtContent,
    SdtPr,
    SdtEndPr,
    CustomXml,
    CustomXmlPr,
    SmartTag,
    SmartTagPr,
    Hyperlink,
    Ins,
    Del,
    MoveFrom,
    MoveTo,
    Dir,
    Bdo,
    PPr,
    RPr,
    SectPr,
    Vanish,
    BookmarkStart,
    BookmarkEnd,
    CommentRangeStart,
    CommentRangeEnd,
    PermStart,
    PermEnd,
    ProofErr,
    LastRenderedPageBreak,
    RangeMarker,  // move and custom-XML revision range marks
    PPrChange,
    RPrChange,
};

// Built once, as a function-local static. The twelve move and custom-XML range-mark names all
// share Tag::RangeMarker.
const std::unordered_map<std::string_view, Tag>& tagTable() {
    static const std::unordered_map<std::string_view, Tag> table = {
        {"p", Tag::P},
        {"r", Tag::R},
        {"t", Tag::T},
        {"instrText", Tag::InstrText},
        {"delText", Tag::DelText},
        {"delInstrText", Tag::DelInstrText},
        {"tab", Tag::Tab},
        {"ptab", Tag::PTab},
        {"br", Tag::Br},
        {"cr", Tag::Cr},
        {"sym", Tag::Sym},
        {"noBreakHyphen", Tag::NoBreakHyphen},
        {"softHyphen", Tag::SoftHyphen},
        {"drawing", Tag::Drawing},
        {"pict", Tag::Pict},
        {"object", Tag::Object},
        {"footnoteReference", Tag::FootnoteReference},
        {"endnoteReference", Tag::EndnoteReference},
        {"commentReference", Tag::CommentReference},
        {"fldChar", Tag::FldChar},
        {"fldSimple", Tag::FldSimple},
        {"tbl", Tag::Tbl},
        {"tr", Tag::Tr},
        {"tc", Tag::Tc},
        {"sdt", Tag::Sdt},
        {"sdtContent", Tag::SdtContent},
        {"sdtPr", Tag::SdtPr},
        {"sdtEndPr", Tag::SdtEndPr},
        {"customXml", Tag::CustomXml},
        {"customXmlPr", Tag::CustomXmlPr},
        {"smartTag", Tag::SmartTag},
        {"smartTagPr", Tag::SmartTagPr},
        {"hyperlink", Tag::Hyperlink},
        {"ins", Tag::Ins},
        {"del", Tag::Del},
        {"moveFrom", Tag::MoveFrom},
        {"moveTo", Tag::MoveTo},
        {"dir", Tag::Dir},
        {"bdo", Tag::Bdo},
        {"pPr", Tag::PPr},
        {"rPr", Tag::RPr},
        {"sectPr", Tag::SectPr},
        {"vanish", Tag::Vanish},
        {"bookmarkStart", Tag::BookmarkStart},
        {"bookmarkEnd", Tag::BookmarkEnd},
        {"commentRangeStart", Tag::CommentRangeStart},
        {"commentRangeEnd", Tag::CommentRangeEnd},
        {"permStart", Tag::PermStart},
        {"permEnd", Tag::PermEnd},
        {"proofErr", Tag::ProofErr},
        {"lastRenderedPageBreak", Tag::LastRenderedPageBreak},
        {"moveFromRangeStart", Tag::RangeMarker},
        {"moveFromRangeEnd", Tag::RangeMarker},
        {"moveToRangeStart", Tag::RangeMarker},
        {"moveToRangeEnd", Tag::RangeMarker},
        {"customXmlInsRangeStart", Tag::RangeMarker},
        {"customXmlInsRangeEnd", Tag::RangeMarker},
        {"customXmlDelRangeStart", Tag::RangeMarker},
        {"customXmlDelRangeEnd", Tag::RangeMarker},
        {"customXmlMoveFromRangeStart", Tag::RangeMarker},
        {"customXmlMoveFromRangeEnd", Tag::RangeMarker},
        {"customXmlMoveToRangeStart", Tag::RangeMarker},
        {"customXmlMoveToRangeEnd", Tag::RangeMarker},
        {"pPrChange", Tag::PPrChange},
        {"rPrChange", Tag::RPrChange},
    };
    return table;
}

// Local name -> tag through a small open-addressed hash table built once:
// every element of a story passes here, so one hash and one compare each.
Tag lookupTag(const char* local) {
    // The 65 names fill about a quarter of the slots, so probe chains stay short and there is
    // always an empty slot to end a search.
    constexpr size_t kSlots = 256;  // a power of two, well above the number of names
    struct Slot {
        std::string_view name;
        Tag tag = Tag::Other;
    };
    // 32-bit FNV-1a: XOR each byte in, then multiply by the FNV prime.
    auto hash = [](std::string_view k) {
        uint32_t h = 2166136261u;
        for (char c : k) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
        return h;
    };
    // Filled on the first call by linear probing: a taken slot passes the name on to the next
    // slot, wrapping through the mask.
    static const std::vector<Slot> slots = [&] {
        std::vector<Slot> v(kSlots);
        for (const auto& [name, tag] : tagTable()) {
            size_t i = hash(name) & (kSlots - 1);
            while (!v[i].name.empty()) i = (i + 1) & (kSlots - 1);
            v[i] = {name, tag};
        }
        return v;
    }();
    std::string_view key(local);
    // The search probes from the home slot until it finds the name or reaches a free slot, which
    // means Tag::Other. It always ends, because the table is never full.
    for (size_t i = hash(key) & (kSlots - 1);; i = (i + 1) & (kSlots - 1)) {
        const Slot& slot = slots[i];
        if (slot.name.empty()) return Tag::Other;
        if (slot.name == key) return slot.tag;
    }
}

// Element identity within one tree.
struct Names {
    // The word prefix including its colon ("w:"); when it is empty, only names with no prefix
    // count as word elements.
    std::string prefix;
    // Qualified names the text map asks for on every paragraph and run.
    std::string pPr, sectPr, rPr, vanish, sdtContent, fldCharType, type;
    // Qualified names are put together once for each build, not for each node visited.
    explicit Names(std::string p)
        : prefix(std::move(p)),
          pPr(q("pPr")),
          sectPr(q("sectPr")),
          rPr(q("rPr")),
          vanish(q("vanish")),
          sdtContent(q("sdtContent")),
          fldCharType(q("fldCharType")),
          type(q("type")) {}
    // With prefix "w:", "w:tbl" gives "tbl" and Tag::Tbl, while "wp:inline" or "m:oMath" gives
    // Other. With an empty prefix, any name with a colon is Other.
    Tag tag(pugi::xml_node n) const {
        if (n.type() != pugi::node_element) return Tag::Other;
        const char* name = n.name();
        if (!prefix.empty()) {
            if (std::strncmp(name, prefix.data(), prefix.size()) != 0) return Tag::Other;
            name += prefix.size();
        } else if (std::strchr(name, ':')) {
            return Tag::Other;
        }
        return lookupTag(name);
    }
    std::string q(std::string_view local) const { return prefix + std::string(local); }
};

// Elements with no width: they are recorded as markers at a position and add no character.
bool isMarkerTag(Tag t) {
    switch (t) {
        case Tag::BookmarkStart:
        case Tag::BookmarkEnd:
        case Tag::CommentRangeStart:
        case Tag::CommentRangeEnd:
        case Tag::PermStart:
        case Tag::PermEnd:
        case Tag::ProofErr:
        case Tag::LastRenderedPageBreak:
        case Tag::RangeMarker:
            return true;
        default:
            return false;
    }
}

// An inline drawing or VML object occupies one character; a floating one none.
bool isInlineObject(pugi::xml_node n) {
    // A drawing is inline only with an inline child (an anchored one is floating). A pict is
    // inline unless an element child's style holds position:absolute. For AlternateContent, only
    // the first Choice is examined.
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
                if (isInlineObject(d)) return true;
            return false;
        }
    }
    return false;
}

// UTF-8 (as the XML layer holds it) appended as UTF-16: ASCII directly, any
// other stretch through the converter (ill-formed bytes become U+FFFD).
void appendUtf8(std::u16string& out, const char* p) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    while (*s) {
        // A run of ASCII bytes is widened byte by byte into the string, so common text does not go
        // through the converter.
        if (*s < 0x80) {
            const unsigned char* begin = s;
            while (*s && *s < 0x80) ++s;
            size_t at = out.size(), n = static_cast<size_t>(s - begin);
            out.resize(at + n);
            char16_t* dst = out.data() + at;
            for (size_t i = 0; i < n; ++i) dst[i] = begin[i];
            continue;
        }
        const unsigned char* begin = s;
        while (*s >= 0x80) ++s;
        out += text::fromUtf8(std::string_view(reinterpret_cast<const char*>(begin), static_cast<size_t>(s - begin)));
    }
}

void setElementText(pugi::xml_node t, std::u16string_view s) {
    xml::setPreservedText(t, text::toUtf8(s));
}

std::u16string elementText(pugi::xml_node t) {
    return text::fromUtf8(t.text().get());
}

// With ignoreProperties, property children do not count; for example, a run holding only w:rPr
// counts as empty.
bool hasElementChildren(pugi::xml_node n, const Names& names, bool ignoreProperties) {
    for (pugi::xml_node c : n.children()) {
        if (c.type() != pugi::node_element) continue;
        if (ignoreProperties) {
            Tag t = names.tag(c);
            if (t == Tag::RPr || t == Tag::SdtPr || t == Tag::SdtEndPr || t == Tag::SmartTagPr ||
                t == Tag::CustomXmlPr || t == Tag::PPr)
                continue;
        }
        return true;
    }
    return false;
}

// Wrappers that may disappear once emptied; content controls, simple fields and deletions are not
// in the list and stay.
bool isRemovableWrapper(Tag t) {
    return t == Tag::Hyperlink || t == Tag::SmartTag || t == Tag::CustomXml || t == Tag::Ins || t == Tag::MoveTo ||
           t == Tag::Dir || t == Tag::Bdo;
}

// Removes a run left without content, then wrappers left empty by that.
void pruneEmpty(pugi::xml_node n, const Names& names) {
    // The walk goes up from n. It stops at the first node that is neither a run nor a removable
    // wrapper, or that still has content. Example: deleting the only w:t of the only run in a
    // hyperlink removes the run, then the hyperlink, and stops at the paragraph.
    while (n) {
        Tag t = names.tag(n);
        if (t != Tag::R && !isRemovableWrapper(t)) return;
        if (hasElementChildren(n, names, t == Tag::R)) return;
        pugi::xml_node parent = n.parent();
        parent.remove_child(n);
        n = parent;
    }
}

// The characters that stand for objects (inline pictures, note and comment
// references) are never deleted by a replacement, so a replacement that
// carries them (the found text put back with ^&) does not insert them again.
std::u16string withoutObjectCharacters(std::u16string_view text) {
    // 0x01, 0x02 and 0x05 are the characters the builder writes for inline objects, note
    // references and comment references.
    std::u16string out(text);
    std::erase_if(out, [](char16_t c) { return c == 0x01 || c == 0x02 || c == 0x05; });
    return out;
}

// The characters a story can hold in a replacement.
void validateReplacement(std::u16string_view text, StoryKind kind) {
    // Allowed controls are tab, \v (line break), \f (page break), \r and \n (paragraph), 0x0E
    // (column break), 0x1E and 0x1F (hyphens), which are the ones edit's fill and piece split turn
    // into XML. Other controls, \a included, are rejected, as are U+FFFE, U+FFFF and unpaired
    // surrogates.
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool ok = true;
        if (c < 0x20) {
            ok = c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n' || c == 0x0E || c == 0x1E ||
                 c == 0x1F;
            // A field code holds no paragraph marks, so \r and \n are rejected there.
            if ((c == u'\r' || c == u'\n') && kind == StoryKind::FieldCode) ok = false;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            ok = false;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            // A high surrogate is only accepted with a low one after it, and the pair is stepped
            // over as one.
            ok = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (ok) ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            ok = false;
        }
        if (!ok)
            throw EngineError(
                kErrBadValue, "The text holds a character that cannot be stored in this place (U+" + [&] {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
                    return std::string(buf);
                }() + ").");
    }
}

}  // namespace

// --- the built text and map ------------------------------------------------------

struct Story::Built {
    // The story's characters; each one lies inside exactly one segment.
    std::u16string text;
    // Ordered by start with no zero-length entries, which the binary searches in segmentAt and
    // edit rely on.
    std::vector<Segment> segments;
    // Zero-width elements with the text position they stand at.
    std::vector<Marker> markers;
    // Sorted and made unique at the end of build; no search window spans one of these positions.
    std::vector<uint32_t> splits;       // window edges
    // Positions of cell, row and section marks, pushed in ascending order, as binary_search in the
    // window functions needs.
    std::vector<uint32_t> unmatchable;  // characters no match includes
    // Replaced in build by the prefix read from the story's root.
    std::string prefix = "w:";
};

namespace {

class Builder {
public:
    // Builder makes one walk over a story tree, appending text, segments, markers, splits and
    // unmatchable positions to out.
    Builder(Story::Built& out, const Names& names, StoryKind kind) : mOut(out), mNames(names), mKind(kind) {}

    // A field-code story's root is a field's begin fldChar, and only its instrText is collected;
    // every other kind is read as block content.
    void story(pugi::xml_node root) {
        if (mKind == StoryKind::FieldCode) {
            fieldCode(root);
            return;
        }
        block(root);
    }

private:
    uint32_t pos() const { return static_cast<uint32_t>(mOut.text.size()); }
    void cut() { mOut.splits.push_back(pos()); }
    void marker(pugi::xml_node n) { mOut.markers.push_back({pos(), n}); }
    // An unmatchable character gets a split on each side, so it forms a one-character window that
    // firstWindow and windows leave out.
    void ch(char16_t c, Segment::Kind kind, pugi::xml_node node, bool matchable = true) {
        if (!matchable) {
            mOut.unmatchable.push_back(pos());
            mOut.splits.push_back(pos());
            mOut.splits.push_back(pos() + 1);
        }
        mOut.segments.push_back({pos(), 1, kind, node});
        mOut.text.push_back(c);
    }
    void textOf(pugi::xml_node t) {
        const char* v = t.text().get();
        // An empty text element adds no segment, so no segment has zero length.
        if (!*v) return;
        uint32_t start = pos();
        appendUtf8(mOut.text, v);
        mOut.segments.push_back({start, pos() - start, Segment::Kind::Text, t});
    }

    // Block-level content: paragraphs, tables, block wrappers.
    void block(pugi::xml_node container) {
        // Tables, block content controls and custom XML are fenced by cuts, so no window crosses
        // them. ins and moveTo content reads as if it were not wrapped. Deleted blocks and other
        // elements add nothing, and AlternateContent adds only a cut.
        for (pugi::xml_node c : container.children()) {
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
                    // The content control itself is a marker at the position where its content
                    // starts.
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
    }

    // Rows are read through any content controls and custom XML around them; table properties and
    // grid add nothing.
    void table(pugi::xml_node n) {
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
        // The row-end mark is a '\a' after the last cell, mapped to the w:tr node.
        ch(u'\a', Segment::Kind::CellMark, tr, false);
    }
    void rowContent(pugi::xml_node n) {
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
        // Example: a cell with one paragraph "ab" is first built as "ab\r"; the '\r' then becomes
        // a '\a' CellMark mapped to w:tc. A cell with no paragraph, or one that ends otherwise,
        // gets a new '\a'.
        size_t before = mOut.segments.size();
        block(tc);
        // The cell's last paragraph mark is the cell mark.
        if (mOut.segments.size() > before && mOut.segments.back().kind == Segment::Kind::ParaMark) {
            Segment& s = mOut.segments.back();
            s.kind = Segment::Kind::CellMark;
            s.node = tc;
            mOut.text.back() = u'\a';
            mOut.unmatchable.push_back(s.start);
            mOut.splits.push_back(s.start);
            mOut.splits.push_back(s.start + 1);
        } else {
            ch(u'\a', Segment::Kind::CellMark, tc, false);
        }
    }

    // A paragraph whose pPr holds sectPr ends with an unmatchable '\f' SectMark; every other
    // paragraph ends with a matchable '\r' ParaMark mapped to w:p.
    void paragraph(pugi::xml_node p) {
        inlines(p);
        bool sectionEnd = false;
        if (pugi::xml_node pPr = p.child(mNames.pPr.c_str()))
            sectionEnd = static_cast<bool>(pPr.child(mNames.sectPr.c_str()));
        if (sectionEnd)
            ch(u'\f', Segment::Kind::SectMark, p, false);
        else
            ch(u'\r', Segment::Kind::ParaMark, p);
    }

    // Hyperlinks and content controls leave a marker before their contents. Simple fields are
    // fenced by cuts. Deleted and moved-from content is skipped, an AlternateContent is read
    // through its first Choice only, and math adds a cut but no text.
    void inlines(pugi::xml_node container) {
        for (pugi::xml_node c : container.children()) {
            Tag t = mNames.tag(c);
            switch (t) {
                case Tag::R:
                    run(c);
                    break;
                case Tag::Hyperlink:
                case Tag::Sdt:
                    marker(c);
                    if (t == Tag::Sdt) {
                        if (pugi::xml_node content = c.child(mNames.sdtContent.c_str())) inlines(content);
                    } else {
                        inlines(c);
                    }
                    break;
                case Tag::SmartTag:
                case Tag::CustomXml:
                case Tag::Ins:
                case Tag::MoveTo:
                case Tag::Dir:
                case Tag::Bdo:
                    inlines(c);
                    break;
                case Tag::FldSimple:
                    cut();
                    marker(c);
                    inlines(c);
                    cut();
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

    // A run is hidden when its rPr holds a vanish whose val xml::onOffValue reads as on.
    bool hiddenRun(pugi::xml_node r) const {
        pugi::xml_node rPr = r.child(mNames.rPr.c_str());
        if (!rPr) return false;
        pugi::xml_node v = rPr.child(mNames.vanish.c_str());
        return v && xml::onOffValue(v.attribute((mNames.prefix + "val").c_str()).value());
    }

    // A hidden run adds no characters but is fenced by cuts on both sides, so the text around it
    // never forms one window. Its fldChar elements still count.
    void run(pugi::xml_node r) {
        bool hidden = hiddenRun(r);
        if (hidden) cut();
        for (pugi::xml_node c : r.children()) {
            Tag t = mNames.tag(c);
            // This is worked out again for each child, because a fldChar earlier in the same run
            // can change mCodeDepth.
            bool visible = !hidden && mCodeDepth == 0;
            switch (t) {
                case Tag::T:
                    if (visible) textOf(c);
                    break;
                // Every fldChar cuts and leaves a marker. begin opens a field in its code part;
                // separate turns the innermost field to its result part; end closes it. Example:
                // begin, PAGE, begin, NUMPAGES, end, separate, "3", end moves the depth 1, 2, 1,
                // 0, 0, so only "3" is text. A separate or end with no open field is ignored.
                case Tag::FldChar: {
                    std::string_view type = c.attribute(mNames.fldCharType.c_str()).value();
                    cut();
                    marker(c);
                    if (type == "begin") {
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
                        }
                    }
                    break;
                }
                case Tag::Tab:
                case Tag::PTab:
                    if (visible) ch(u'\t', Segment::Kind::Char, c);
                    break;
                case Tag::Br: {
                    if (!visible) break;
                    std::string_view type = c.attribute(mNames.type.c_str()).value();
                    ch(type == "page" ? u'\f' : type == "column" ? char16_t(0x0E) : u'\v', Segment::Kind::Char, c);
                    break;
                }
                case Tag::Cr:
                    if (visible) ch(u'\v', Segment::Kind::Char, c);
                    break;
                case Tag::NoBreakHyphen:
                    if (visible) ch(0x1E, Segment::Kind::Char, c);
                    break;
                case Tag::SoftHyphen:
                    if (visible) ch(0x1F, Segment::Kind::Char, c);
                    break;
                case Tag::Sym:
                    if (visible) ch(u'(', Segment::Kind::Char, c);
                    break;
                case Tag::FootnoteReference:
                case Tag::EndnoteReference:
                    if (visible) ch(0x02, Segment::Kind::Char, c);
                    break;
                case Tag::CommentReference:
                    if (visible) ch(0x05, Segment::Kind::Char, c);
                    break;
                case Tag::Drawing:
                case Tag::Pict:
                case Tag::Object:
                    if (visible && isInlineObject(c)) ch(0x01, Segment::Kind::Char, c);
                    break;
                // Left as a marker even when the run is hidden or inside a code.
                case Tag::LastRenderedPageBreak:
                    marker(c);
                    break;
                default:
                    // An AlternateContent inside a run counts as one object character when its
                    // first Choice holds an inline object.
                    if (t == Tag::Other && visible && xml::localName(c.name()) == "AlternateContent" &&
                        isInlineObject(c))
                        ch(0x01, Segment::Kind::Char, c);
                    break;
            }
        }
        if (hidden) cut();
    }

    // The code of one complex field: every w:instrText from its begin to its
    // own separate (or end), nested fields' codes included.
    void fieldCode(pugi::xml_node begin) {
        // depth counts the fields nested inside this one; only a separate or end at depth 0 ends
        // the code.
        int depth = 0;
        pugi::xml_node n = begin;
        // Successor in document order. It can climb past the begin's paragraph, so a code that
        // runs over several paragraphs is followed to its end.
        auto next = [](pugi::xml_node x) {
            if (x.first_child()) return x.first_child();
            while (x) {
                if (x.next_sibling()) return x.next_sibling();
                x = x.parent();
            }
            return pugi::xml_node();
        };
        // The first node after x's whole subtree.
        auto skip = [](pugi::xml_node x) {
            while (x && !x.next_sibling()) x = x.parent();
            return x ? x.next_sibling() : pugi::xml_node();
        };
        // Example: begin A, "IF ", begin B, "PAGE", end B, " = 1", separate A gives "IF PAGE = 1",
        // with cuts and markers at B's fldChars. The walk starts after the begin node itself.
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
                // A paragraph boundary inside a code adds a cut but no character.
                cut();
            }
            n = next(n);
        }
    }

    Story::Built& mOut;
    const Names& mNames;
    StoryKind mKind;
    // One entry per open field, innermost last.
    std::vector<bool> mFields;  // open fields: true while in their code
    // The number of open fields whose code part the walk is in; text counts only at 0.
    int mCodeDepth = 0;
};

}  // namespace

// --- Story ---------------------------------------------------------------------------

Story::Story(Document& document, StoryKind kind, Part* part, pugi::xml_node root)
    : mDocument(&document), mKind(kind), mPart(part), mRoot(root) {}

Story::~Story() = default;

// The tree declares the word namespace so the "w:" names resolve. Because build drops a scratch
// story's final paragraph mark, a new scratch story has length 0.
std::unique_ptr<Story> Story::makeScratch(Document& document) {
    auto tree = std::make_unique<pugi::xml_document>();
    pugi::xml_node body = tree->append_child("w:body");
    body.append_attribute("xmlns:w") = xml::kWordMlUri;
    body.append_child("w:p");
    return makeDetached(document, StoryKind::Scratch, std::move(tree));
}

// The story owns the tree and has no part, so markChanged has no effect on it.
std::unique_ptr<Story> Story::makeDetached(Document& document, StoryKind kind,
                                           std::unique_ptr<pugi::xml_document> tree) {
    pugi::xml_node root = tree->document_element();
    auto story = std::make_unique<Story>(document, kind, nullptr, root);
    story->mTree = std::move(tree);
    return story;
}

// The map is built once and reused until invalidate is called. The previous map, if any, only sets
// reserved capacity.
void Story::build() const {
    if (mBuilt) return;
    auto data = std::make_unique<Built>();
    if (mData) {
        // A rebuild after an edit: about the same size as before.
        data->text.reserve(mData->text.size() + 64);
        data->segments.reserve(mData->segments.size() + 8);
    }
    data->prefix = xml::wordPrefix(mRoot);
    Names names(data->prefix);
    Builder(*data, names, mKind).story(mRoot);
    // A scratch story does not count its final paragraph mark, so scratch text "ab" has length 2,
    // not 3.
    if (mKind == StoryKind::Scratch && !data->segments.empty() &&
        data->segments.back().kind == Segment::Kind::ParaMark) {
        data->segments.pop_back();
        data->text.pop_back();
    }
    // Cell marks add splits behind positions already pushed, so the list is sorted and made unique
    // for upper_bound.
    std::sort(data->splits.begin(), data->splits.end());
    data->splits.erase(std::unique(data->splits.begin(), data->splits.end()), data->splits.end());
    mData = std::move(data);
    mBuilt = true;
}

const std::u16string& Story::text() const {
    build();
    return mData->text;
}

const std::vector<Segment>& Story::segments() const {
    build();
    return mData->segments;
}

const std::vector<Marker>& Story::markers() const {
    build();
    return mData->markers;
}

// The last segment starting at or before pos. It returns null before the first segment or at or
// past the end of the text. Example: with segments [0,3) and [3,4), position 3 gives the second.
const Segment* Story::segmentAt(uint32_t pos) const {
    build();
    const auto& segs = mData->segments;
    auto it = std::upper_bound(segs.begin(), segs.end(), pos, [](uint32_t p, const Segment& s) { return p < s.start; });
    if (it == segs.begin()) return nullptr;
    --it;
    if (pos >= it->start + it->length) return nullptr;
    return &*it;
}

// Each '\a' becomes "\r\a", so the result can be longer than end - start; "ab\a" is shown as
// "ab\r\a".
std::u16string Story::displayText(int32_t start, int32_t end) const {
    const std::u16string& t = text();
    start = std::clamp<int32_t>(start, 0, static_cast<int32_t>(t.size()));
    end = std::clamp<int32_t>(end, start, static_cast<int32_t>(t.size()));
    std::u16string out;
    out.reserve(static_cast<size_t>(end - start));
    for (int32_t i = start; i < end; ++i) {
        if (t[static_cast<size_t>(i)] == u'\a')
            out += u"\r\a";
        else
            out.push_back(t[static_cast<size_t>(i)]);
    }
    return out;
}

// Windows run from one split to the next within [start, end); one-character windows on unmatchable
// positions are stepped over. Example: "ab\acd" with splits {2,3} and unmatchable {2}: start 0
// gives [0,2), and start 2 skips [2,3) and gives [3,5). When nothing is left, the result is {end,
// end}.
std::pair<uint32_t, uint32_t> Story::firstWindow(uint32_t start, uint32_t end) const {
    build();
    end = std::min<uint32_t>(end, static_cast<uint32_t>(mData->text.size()));
    const auto& splits = mData->splits;
    const auto& un = mData->unmatchable;
    uint32_t a = start;
    auto it = std::upper_bound(splits.begin(), splits.end(), start);
    while (a < end) {
        uint32_t b = (it != splits.end() && *it < end) ? *it : end;
        if (b > a && !(b == a + 1 && std::binary_search(un.begin(), un.end(), a))) return {a, b};
        a = b;
        if (it != splits.end()) ++it;
    }
    return {end, end};
}

// The same stepping as firstWindow, but it collects every window; it returns an empty list when
// start >= end.
std::vector<std::pair<uint32_t, uint32_t>> Story::windows(uint32_t start, uint32_t end) const {
    build();
    std::vector<std::pair<uint32_t, uint32_t>> out;
    end = std::min<uint32_t>(end, static_cast<uint32_t>(mData->text.size()));
    if (start >= end) return out;
    const auto& splits = mData->splits;
    const auto& un = mData->unmatchable;
    uint32_t a = start;
    auto it = std::upper_bound(splits.begin(), splits.end(), start);
    while (a < end) {
        uint32_t b = (it != splits.end() && *it < end) ? *it : end;
        if (b > a) {
            bool bad = b == a + 1 && std::binary_search(un.begin(), un.end(), a);
            if (!bad) out.emplace_back(a, b);
        }
        a = b;
        if (it != splits.end()) ++it;
    }
    return out;
}

// Only stories that belong to a part have a changed state to set.
void Story::markChanged() {
    if (mPart) mPart->markChanged();
}

void Story::setPlainText(std::u16string_view text) {
    replace(0, length(), text);
}

// Object characters are removed before the check, so found text that holds them can be put back.
// The return value is the length after removal: "a\x01b" gives 2. Mirrors are edited first, while
// this story's map still shows the old text, then this story; invalidate follows both.
int32_t Story::replace(int32_t start, int32_t end, std::u16string_view input) {
    const std::u16string& t = this->text();
    start = std::clamp<int32_t>(start, 0, static_cast<int32_t>(t.size()));
    end = std::clamp<int32_t>(end, start, static_cast<int32_t>(t.size()));
    std::u16string text = withoutObjectCharacters(input);
    validateReplacement(text, mKind);
    std::vector<Edit> edits{{start, end, text}};
    editMirrors(edits);
    edit(start, end, text);
    invalidate();
    markChanged();
    return static_cast<int32_t>(text.size());
}

// Edits must be in order, must not overlap (touching is allowed), and must lie inside the text.
// Because last starts at 0, a negative start is also rejected. Every edit is checked before any
// tree changes, so a throw leaves the XML untouched. The edits are applied last to first on one
// map.
void Story::replaceMany(const std::vector<Edit>& input) {
    if (input.empty()) return;
    const std::u16string& t = text();
    int32_t last = 0;
    std::vector<Edit> edits = input;
    for (Edit& e : edits) {
        if (e.start < last || e.end < e.start || e.end > static_cast<int32_t>(t.size()))
            throw EngineError(kErrGeneric, "Overlapping or out-of-order replacements.");
        last = e.end;
        e.text = withoutObjectCharacters(e.text);
        validateReplacement(e.text, mKind);
    }
    editMirrors(edits);
    for (size_t i = edits.size(); i-- > 0;) edit(edits[i].start, edits[i].end, edits[i].text);
    invalidate();
    markChanged();
}

// Each mirror node is read through a temporary text-box story; edits change its XML directly and
// run last to first, with no rebuild between them.
void Story::editMirrors(const std::vector<Edit>& edits) {
    if (mMirrors.empty()) return;
    const std::u16string& t = text();
    for (pugi::xml_node m : mMirrors) {
        Story mirror(*mDocument, StoryKind::TextBox, mPart, m);
        const std::u16string& mt = mirror.text();
        bool same = mt == t;
        for (size_t i = edits.size(); i-- > 0;) {
            const Edit& e = edits[i];
            auto len = static_cast<size_t>(e.end - e.start);
            // An edit goes to a mirror whose whole text equals this story's. Otherwise it goes
            // only where the mirror has the same characters in that span. Example: with this text
            // "abc" and mirror "abX", [0,2) is applied and [1,3) is skipped.
            if (!same && (static_cast<size_t>(e.end) > mt.size() ||
                          mt.compare(static_cast<size_t>(e.start), len, t, static_cast<size_t>(e.start), len) != 0))
                continue;
            mirror.edit(e.start, e.end, e.text);
        }
    }
}

// One replacement on the current map. Later positions may be edited before
// earlier ones without rebuilding: everything before `start` keeps its nodes
// and offsets (a split keeps the prefix in the original node).
void Story::edit(int32_t start, int32_t end, std::u16string_view repl) {
    build();
    Built& d = *mData;
    Names names(d.prefix);
    auto s = static_cast<uint32_t>(start), e = static_cast<uint32_t>(end);

    struct Piece {
        Segment seg;
        uint32_t from, to;  // local range inside the segment
    };
    // Copies of the segment pieces inside [s, e), with offsets local to each segment. Example:
    // with "abc" [0,3) and '\r' [3,4), the edit [1,4) gives (text, 1..3) and (mark, 0..1).
    std::vector<Piece> doomed;
    {
        auto it = std::upper_bound(d.segments.begin(), d.segments.end(), s,
                                   [](uint32_t p, const Segment& sg) { return p < sg.start; });
        // Starts one segment back, so a segment that begins before s but covers it is included.
        if (it != d.segments.begin()) --it;
        for (; it != d.segments.end() && it->start < e; ++it) {
            uint32_t a = std::max(s, it->start), b = std::min(e, it->start + it->length);
            if (a >= b) continue;
            doomed.push_back({*it, a - it->start, b - it->start});
        }
    }

    // Where the new text goes, and which run lends its formatting.
    std::string textName = names.q("t");
    pugi::xml_node placeholder;
    auto placeBefore = [&](pugi::xml_node ref) { placeholder = ref.parent().insert_child_before(kAnchorName, ref); };
    auto placeAfter = [&](pugi::xml_node ref) { placeholder = ref.parent().insert_child_after(kAnchorName, ref); };
    auto placeAtEnd = [&](pugi::xml_node p) { placeholder = p.append_child(kAnchorName); };
    // The last paragraph of a container (nested in a cell or content control if need be).
    std::function<pugi::xml_node(pugi::xml_node)> lastParagraph = [&](pugi::xml_node from) -> pugi::xml_node {
        for (pugi::xml_node c = from.last_child(); c; c = c.previous_sibling()) {
            if (c.type() != pugi::node_element) continue;
            if (names.tag(c) == Tag::P) return c;
            if (pugi::xml_node inner = lastParagraph(c)) return inner;
        }
        return pugi::xml_node();
    };

    const Segment* first = nullptr;
    uint32_t firstOffset = 0;
    bool afterPrevious = false;
    // Example: inserting at 2 in a single w:t "abc" takes the text segment at position 1 with
    // afterPrevious, so the new text follows "ab" in the same run. After a tab, the placeholder
    // follows the tab element.
    if (s == e && s > 0) {
        // An insertion continues the character before it, when that is text of the same paragraph.
        const Segment* prev = segmentAt(s - 1);
        if (prev && (prev->kind == Segment::Kind::Text || prev->kind == Segment::Kind::Char)) {
            first = prev;
            firstOffset = s - 1 - prev->start;
            afterPrevious = true;
        }
    }
    if (!first) {
        // Otherwise the segment at s itself is used; from the end of the text onward there is
        // none.
        first = s < d.text.size() ? segmentAt(s) : nullptr;
        firstOffset = first ? s - first->start : 0;
    }
    // At the end of the story, the new text follows the last character; when that is a paragraph
    // mark, it goes to that paragraph's end.
    if (!first && !d.segments.empty() && s >= d.text.size()) {
        first = &d.segments.back();
        firstOffset = first->length - 1;
        afterPrevious = true;
    }

    if (!first) {
        // With no segments at all (an empty scratch story, for instance), the text goes at the end
        // of the root paragraph or of the last paragraph found.
        pugi::xml_node p = names.tag(mRoot) == Tag::P ? mRoot : lastParagraph(mRoot);
        if (!p) {
            // A container without paragraphs: the new one goes before the body's section properties.
            pugi::xml_node sect = mRoot.child(names.q("sectPr").c_str());
            p = sect ? mRoot.insert_child_before(names.q("p").c_str(), sect) : mRoot.append_child(names.q("p").c_str());
        }
        placeAtEnd(p);
    } else if (first->kind == Segment::Kind::Text) {
        pugi::xml_node tnode = first->node;
        textName = tnode.name();
        // cutAt is where the new text starts inside the element. Example: replacing [2,4) of
        // "hello" splits it into "he" and a twin "llo", and the doomed piece moves to 0..2 of the
        // twin, leaving "o".
        uint32_t cutAt = afterPrevious ? firstOffset + 1 : firstOffset;
        if (cutAt == 0) {
            placeBefore(tnode);
        } else if (cutAt >= first->length) {
            placeAfter(tnode);
        } else {
            // Split the element: the prefix stays, the rest moves to a twin after it.
            std::u16string whole = elementText(tnode);
            // A copy of the element itself goes right after it; the next two lines give each its
            // share of the text.
            pugi::xml_node twin = tnode.parent().insert_copy_after(tnode, tnode);
            setElementText(tnode, std::u16string_view(whole).substr(0, cutAt));
            setElementText(twin, std::u16string_view(whole).substr(cutAt));
            // Pieces that pointed at the split element now index into the twin, because the prefix
            // no longer holds them.
            for (Piece& pc : doomed) {
                if (pc.seg.node == tnode) {
                    pc.seg.node = twin;
                    pc.from -= cutAt;
                    pc.to -= cutAt;
                }
            }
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
        // A cell or row mark maps to w:tc or w:tr, so the last paragraph inside it is used; a
        // section mark already maps to its paragraph.
        if (names.tag(p) != Tag::P) p = lastParagraph(p);
        if (!p) throw EngineError(kErrBadValue, "Text cannot be inserted at the end of a table row.");
        placeAtEnd(p);
    }

    // Delete the replaced characters, last first.
    for (size_t i = doomed.size(); i-- > 0;) {
        const Piece& pc = doomed[i];
        pugi::xml_node n = pc.seg.node;
        switch (pc.seg.kind) {
            case Segment::Kind::Text: {
                std::u16string whole = elementText(n);
                whole.erase(pc.from, pc.to - pc.from);
                if (whole.empty()) {
                    pugi::xml_node parent = n.parent();
                    parent.remove_child(n);
                    pruneEmpty(parent, names);
                } else {
                    setElementText(n, whole);
                }
                break;
            }
            case Segment::Kind::Char: {
                char16_t c = d.text[pc.seg.start];
                // These characters are never removed, in line with their removal from replacement
                // text.
                if (c == 0x01 || c == 0x02 || c == 0x05) break;  // objects and references stay
                pugi::xml_node parent = n.parent();
                parent.remove_child(n);
                pruneEmpty(parent, names);
                break;
            }
            // Marker elements between this paragraph and the next move into this one. If the next
            // element is not a paragraph (a table, the body's sectPr, or nothing), the mark stays.
            // The next paragraph's content, but not its pPr, is appended. The placeholder, already
            // at the end here, then sits before the joined content: "ab\rcd\r" with [2,3) deleted
            // gives "abcd\r".
            case Segment::Kind::ParaMark: {
                // Join with the next paragraph; a story's last mark stays.
                pugi::xml_node next = n.next_sibling();
                std::vector<pugi::xml_node> between;
                while (next && (next.type() != pugi::node_element || isMarkerTag(names.tag(next)))) {
                    if (next.type() == pugi::node_element) between.push_back(next);
                    next = next.next_sibling();
                }
                if (!next || names.tag(next) != Tag::P) break;
                for (pugi::xml_node m : between) n.append_move(m);
                pugi::xml_node nextPPr;
                for (pugi::xml_node c = next.first_child(); c;) {
                    pugi::xml_node following = c.next_sibling();
                    if (names.tag(c) == Tag::PPr)
                        nextPPr = c;
                    else
                        n.append_move(c);
                    c = following;
                }
                if (nextPPr) {
                    // A section break carried by the next paragraph moves into this one's pPr,
                    // before any pPrChange, so the section does not lose its end.
                    if (pugi::xml_node sect = nextPPr.child(names.q("sectPr").c_str())) {
                        pugi::xml_node pPr = n.child(names.q("pPr").c_str());
                        if (!pPr) pPr = n.prepend_child(names.q("pPr").c_str());
                        pugi::xml_node change = pPr.child(names.q("pPrChange").c_str());
                        if (change)
                            pPr.insert_move_before(sect, change);
                        else
                            pPr.append_move(sect);
                    }
                }
                next.parent().remove_child(next);
                break;
            }
            // A span that crosses these marks leaves them in place.
            case Segment::Kind::CellMark:
            case Segment::Kind::SectMark:
                break;  // never deleted
        }
    }

    // Insert the new text at the placeholder.
    pugi::xml_node host = placeholder.parent();
    pugi::xml_node rPrSource;
    // Formatting comes from that run's rPr, or, at paragraph level, from the paragraph mark's
    // pPr/rPr.
    bool inRun = names.tag(host) == Tag::R;
    if (inRun) {
        rPrSource = host.child(names.q("rPr").c_str());
    } else if (pugi::xml_node pPr = host.child(names.q("pPr").c_str())) {
        rPrSource = pPr.child(names.q("rPr").c_str());
    }
    // New runs get a copy of rPrSource without revision children, since those describe the
    // paragraph mark's own revision.
    auto newRunBefore = [&](pugi::xml_node parent, pugi::xml_node ref) {
        pugi::xml_node r =
            ref ? parent.insert_child_before(names.q("r").c_str(), ref) : parent.append_child(names.q("r").c_str());
        if (rPrSource) {
            pugi::xml_node rPr = r.append_copy(rPrSource);
            rPr.set_name(names.q("rPr").c_str());
            // A paragraph mark's revision marks are not run formatting.
            for (const char* drop : {"ins", "del", "moveFrom", "moveTo", "rPrChange"})
                while (pugi::xml_node x = rPr.child(names.q(drop).c_str())) rPr.remove_child(x);
        }
        return r;
    };
    // Content of one paragraph piece inserted before `ref` inside run `r`.
    auto fill = [&](pugi::xml_node r, pugi::xml_node ref, std::u16string_view piece) {
        std::u16string chunk;
        auto flush = [&] {
            if (chunk.empty()) return;
            pugi::xml_node prev = ref ? ref.previous_sibling() : r.last_child();
            if (prev && std::strcmp(prev.name(), textName.c_str()) == 0) {
                setElementText(prev, elementText(prev) + chunk);
            } else {
                pugi::xml_node tn =
                    ref ? r.insert_child_before(textName.c_str(), ref) : r.append_child(textName.c_str());
                setElementText(tn, chunk);
            }
            chunk.clear();
        };
        for (char16_t c : piece) {
            const char* element = nullptr;
            const char* brType = nullptr;
            switch (c) {
                case u'\t':
                    element = "tab";
                    break;
                case u'\v':
                    element = "br";
                    break;
                case u'\f':
                    element = "br";
                    brType = "page";
                    break;
                case 0x0E:
                    element = "br";
                    brType = "column";
                    break;
                case 0x1E:
                    element = "noBreakHyphen";
                    break;
                case 0x1F:
                    element = "softHyphen";
                    break;
                default:
                    chunk.push_back(c);
                    continue;
            }
            flush();
            pugi::xml_node x =
                ref ? r.insert_child_before(names.q(element).c_str(), ref) : r.append_child(names.q(element).c_str());
            if (brType) x.append_attribute(names.q("type").c_str()) = brType;
        }
        flush();
    };

    // Text is split at \r, \n or CRLF: "a\r\nb\rc" gives "a", "b", "c". An empty replacement gives
    // one empty piece, and a trailing "\r" gives an empty last piece.
    std::vector<std::u16string_view> pieces;
    {
        size_t a = 0;
        for (size_t i = 0; i < repl.size(); ++i) {
            if (repl[i] == u'\r' || repl[i] == u'\n') {
                pieces.push_back(repl.substr(a, i - a));
                if (repl[i] == u'\r' && i + 1 < repl.size() && repl[i + 1] == u'\n') ++i;
                a = i + 1;
            }
        }
        pieces.push_back(repl.substr(a));
    }

    // The first piece stays in the paragraph that holds the placeholder: in its run when there is
    // one, or in a new run before the placeholder.
    if (!pieces.front().empty()) {
        if (inRun) {
            fill(host, placeholder, pieces.front());
        } else {
            pugi::xml_node r = newRunBefore(host, placeholder);
            fill(r, pugi::xml_node(), pieces.front());
        }
    }

    // Each break adds a paragraph after the enclosing one. New paragraphs copy its pPr without
    // sectPr, so only one paragraph ends the section.
    if (pieces.size() > 1) {
        pugi::xml_node p = placeholder;
        while (p && names.tag(p) != Tag::P) p = p.parent();
        if (!p) throw EngineError(kErrBadValue, "A paragraph mark cannot be inserted here.");
        pugi::xml_node pPr = p.child(names.q("pPr").c_str());
        auto newParagraph = [&](pugi::xml_node after) {
            pugi::xml_node q = p.parent().insert_child_after(names.q("p").c_str(), after);
            if (pPr) {
                pugi::xml_node copy = q.append_copy(pPr);
                if (pugi::xml_node sect = copy.child(names.q("sectPr").c_str())) copy.remove_child(sect);
            }
            return q;
        };
        // The paragraph that takes the tail and the last piece comes first; middle paragraphs are
        // then inserted between p and it.
        pugi::xml_node last = newParagraph(p);
        // The tail: everything after the placeholder, up to the paragraph, moves to the last new paragraph.
        std::vector<pugi::xml_node> chain;
        // The path from p's child down to the placeholder, one ancestor for each level.
        for (pugi::xml_node x = placeholder; x != p; x = x.parent()) chain.push_back(x);
        std::reverse(chain.begin(), chain.end());  // chain[0] is a child of p
        // At each level, a shell of the ancestor (name, attributes and property children) is made
        // in target, the next level is filled into it, and then the ancestor's later siblings move
        // into target. Example: for a placeholder in run r in hyperlink h, the last paragraph gets
        // h' holding r' with r's tail, then h's later runs, then p's later children.
        std::function<void(pugi::xml_node, size_t, pugi::xml_node)> split = [&](pugi::xml_node container, size_t i,
                                                                                pugi::xml_node target) {
            pugi::xml_node child = chain[i];
            if (child != placeholder) {
                pugi::xml_node shell = target.append_child(child.name());
                for (pugi::xml_attribute a : child.attributes()) shell.append_attribute(a.name()) = a.value();
                for (pugi::xml_node c : child.children()) {
                    Tag t = names.tag(c);
                    if (t == Tag::RPr || t == Tag::SdtPr || t == Tag::SdtEndPr || t == Tag::SmartTagPr ||
                        t == Tag::CustomXmlPr)
                        shell.append_copy(c);
                }
                split(child, i + 1, shell);
                // A shell that got no content besides properties is dropped.
                if (!hasElementChildren(shell, names, true)) target.remove_child(shell);
            }
            for (pugi::xml_node c = child.next_sibling(); c;) {
                pugi::xml_node following = c.next_sibling();
                target.append_move(c);
                c = following;
            }
            (void)container;
        };
        split(p, 0, last);
        if (pPr) {
            // The section break moves to the last paragraph, so the section still ends where the
            // text before the edit ended. lastPPr exists because newParagraph copied pPr.
            if (pugi::xml_node sect = pPr.child(names.q("sectPr").c_str())) {
                pugi::xml_node lastPPr = last.child(names.q("pPr").c_str());
                pugi::xml_node change = lastPPr.child(names.q("pPrChange").c_str());
                if (change)
                    lastPPr.insert_move_before(sect, change);
                else
                    lastPPr.append_move(sect);
            }
        }
        // The middle pieces become paragraphs of their own; the last piece opens the last paragraph.
        pugi::xml_node after = p;
        // Middle pieces get paragraphs of their own, each inserted after the one before, with a
        // run only when the piece is not empty.
        for (size_t i = 1; i + 1 < pieces.size(); ++i) {
            pugi::xml_node q = newParagraph(after);
            if (!pieces[i].empty()) fill(newRunBefore(q, pugi::xml_node()), pugi::xml_node(), pieces[i]);
            after = q;
        }
        if (!pieces.back().empty()) {
            // The last piece opens the last paragraph, after its pPr and before the moved tail.
            pugi::xml_node ref = last.first_child();
            if (ref && names.tag(ref) == Tag::PPr) ref = ref.next_sibling();
            fill(newRunBefore(last, ref), pugi::xml_node(), pieces.back());
        }
    }

    // Text elements that the edit left side by side become one again.
    pugi::xml_node parent = placeholder.parent();
    // After a plain deletion, the prefix and the twin of a split element meet here, for example,
    // and are joined.
    pugi::xml_node before = placeholder.previous_sibling(), after = placeholder.next_sibling();
    parent.remove_child(placeholder);
    if (before && after && std::strcmp(before.name(), after.name()) == 0) {
        Tag t = names.tag(before);
        if (t == Tag::T || t == Tag::InstrText) {
            setElementText(before, elementText(before) + elementText(after));
            parent.remove_child(after);
        }
    }
    // The placeholder's container is pruned once it is removed, in case the edit left it empty.
    pruneEmpty(parent, names);
}

}  // namespace tarnwick::word
