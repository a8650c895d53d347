#include "word/story/XmlText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/Utf.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {

using xml::Tag;

namespace {

bool isRemovableWrapper(Tag t) {
    return t == Tag::Hyperlink || t == Tag::SmartTag || t == Tag::CustomXml || t == Tag::Ins || t == Tag::MoveTo ||
           t == Tag::Dir || t == Tag::Bdo;
}

}  // namespace

// UTF-8 (as the XML layer holds it) appended as UTF-16: ASCII directly, any
// other stretch through the converter (ill-formed bytes become U+FFFD).
void appendUtf8(std::u16string& out, const char* p) {
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    while (*s) {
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

namespace {

// The byte offset of UTF-16 position units in well-formed UTF-8 (the parts are
// checked when read); a position inside a pair counts as the pair's end.
size_t utf8Offset(std::string_view s, size_t units) {
    size_t i = 0;
    // Eight ASCII bytes at a time are eight units.
    while (units >= 8 && i + 8 <= s.size()) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
        i += 8, units -= 8;
    }
    while (units > 0 && i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        units -= std::min<size_t>(units, len == 4 ? 2 : 1);
        i += len;
    }
    return std::min(i, s.size());
}

}  // namespace

void spliceElementText(pugi::xml_node t, std::span<const ElementSplice> splices) {
    std::string_view old = t.text().get();
    // The new text is made in a buffer each thread keeps: the element takes a copy of its own.
    thread_local std::string joined;
    joined.clear();
    size_t at = 0, unit = 0;  // the byte and UTF-16 position reached in the old text
    for (const ElementSplice& s : splices) {
        const size_t a = at + utf8Offset(old.substr(at), s.from - unit);
        const size_t b = a + utf8Offset(old.substr(a), s.to - s.from);
        joined.append(old.substr(at, a - at));
        text::appendAsUtf8(joined, s.text);
        at = b, unit = s.to;
    }
    joined.append(old.substr(at));
    xml::setPreservedText(t, joined);
    if (joined.capacity() > (size_t{1} << 20)) std::string().swap(joined);  // kept small, not the largest seen
}

std::u16string elementText(pugi::xml_node t) {
    return text::fromUtf8(t.text().get());
}

bool hasElementChildren(pugi::xml_node n, const xml::TagNames& names, bool ignoreProperties) {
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

pugi::xml_node followingParagraph(pugi::xml_node p, const xml::TagNames& names) {
    pugi::xml_node next = p.next_sibling();
    while (next && (next.type() != pugi::node_element || xml::isMarkerTag(names.tag(next)))) next = next.next_sibling();
    return next && names.tag(next) == Tag::P ? next : pugi::xml_node();
}

void pruneEmpty(pugi::xml_node n, const xml::TagNames& names) {
    while (n) {
        Tag t = names.tag(n);
        if (t != Tag::R && !isRemovableWrapper(t)) return;
        if (hasElementChildren(n, names, t == Tag::R)) return;
        pugi::xml_node parent = n.parent();
        parent.remove_child(n);
        n = parent;
    }
}

}  // namespace tarnwick::word
