#include "word/story/TextMap.h"

#include <algorithm>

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
        block(root);
    }

private:
    uint32_t pos() const { return static_cast<uint32_t>(mOut.text.size()); }
    void cut() { mOut.splits.push_back(pos()); }
    void marker(pugi::xml_node n) { mOut.markers.push_back({pos(), n}); }
    void ch(char16_t c, Segment::Kind kind, pugi::xml_node node, bool matchable = true) {
        if (!matchable) mOut.unmatchable.push_back(pos());
        if (!matchable || kind == Segment::Kind::SectMark) {
            mOut.splits.push_back(pos());
            mOut.splits.push_back(pos() + 1);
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
            mOut.splits.push_back(s.start);
            mOut.splits.push_back(s.start + 1);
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

TextMap buildTextMap(pugi::xml_node root, StoryKind kind) {
    TextMap map;
    map.prefix = xml::wordPrefix(root);
    xml::TagNames names(map.prefix);
    Builder(map, names, kind).story(root);
    std::sort(map.splits.begin(), map.splits.end());
    map.splits.erase(std::unique(map.splits.begin(), map.splits.end()), map.splits.end());
    return map;
}

}  // namespace tarnwick::word
