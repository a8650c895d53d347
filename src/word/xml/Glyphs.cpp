/*
 * Maps run-content elements to the one character Word shows for them, and maps control characters
 * back to the element that stores them. glyphOf and elementOf agree on tabs, breaks and hyphens,
 * so a break read as '\f' or 0x0E is written back as a w:br with that w:type. Symbols and note or
 * comment references are read, but elementOf gives no element for them. Qualified names come from
 * TagNames.
 */
#include "word/xml/Glyphs.h"

#include <string_view>

#include "word/xml/XmlNames.h"

namespace tarnwick::word::xml {

std::optional<char16_t> glyphOf(pugi::xml_node element, Tag tag, const TagNames& names) {
    switch (tag) {
        case Tag::Tab:
        case Tag::PTab:
            // elementOf writes '\t' back only as w:tab.
            return u'\t';
        case Tag::Br: {
            // A missing w:type reads as an empty value, so a plain w:br falls through to '\v'.
            std::string_view type = element.attribute(names.type.c_str()).value();
            if (type == "page") return u'\f';
            if (type == "column") return char16_t(0x0E);
            return u'\v';  // no type, or textWrapping
        }
        case Tag::Cr:
            return u'\v';
        case Tag::NoBreakHyphen:
            return char16_t(0x1E);
        case Tag::SoftHyphen:
            return char16_t(0x1F);
        case Tag::Sym:
            return u'(';  // Word reports symbol-font characters as "("
        case Tag::FootnoteReference:
        case Tag::EndnoteReference:
            return char16_t(0x02);
        case Tag::CommentReference:
            return char16_t(0x05);
        default:
            return std::nullopt;
    }
}

bool isHiddenRun(pugi::xml_node run, const TagNames& names) {
    pugi::xml_node vanish = run.child(names.rPr.c_str()).child(names.vanish.c_str());
    return vanish && onOffValue(vanish.attribute(names.q("val").c_str()).value());
}

std::optional<GlyphElement> elementOf(char16_t c) {
    switch (c) {
        case u'\t':
            return GlyphElement{"tab", nullptr};
        case u'\v':
            return GlyphElement{"br", nullptr};
        case u'\f':
            return GlyphElement{"br", "page"};
        case 0x0E:
            return GlyphElement{"br", "column"};
        case 0x1E:
            return GlyphElement{"noBreakHyphen", nullptr};
        case 0x1F:
            return GlyphElement{"softHyphen", nullptr};
        default:
            return std::nullopt;
    }
}

pugi::xml_node insertGlyphElement(pugi::xml_node run, pugi::xml_node before, GlyphElement e, const TagNames& names) {
    std::string name = names.q(e.local);
    // A null before appends at the end of the run.
    pugi::xml_node x = before ? run.insert_child_before(name.c_str(), before) : run.append_child(name.c_str());
    // Only breaks get a type; for example '\f' gives w:br with w:type "page".
    if (e.breakType) x.append_attribute(names.type.c_str()) = e.breakType;
    return x;
}

}  // namespace tarnwick::word::xml
