/*
 * Lists the main story's hyperlinks in document order: HYPERLINK fields, w:hyperlink elements and
 * drawings whose wp:docPr carries an a:hlinkClick with an r:id. Addresses of fields live in their
 * code, while the others point through an r:id at an entry in the main part's relationships.
 * SetAddress rewrites the field's first argument, or updates the relationship's Target. A
 * relationship that more than one r:id shares is copied under a new id first, so that the other
 * users keep their target.
 */
#include "word/objects/Hyperlinks.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/FieldCode.h"
#include "word/objects/Fields.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

constexpr const char* kHyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr const char* kHyperlinkTypeStrict = "http://purl.oclc.org/ooxml/officeDocument/relationships/hyperlink";

pugi::xml_attribute relId(pugi::xml_node n) {
    return xml::attr(n, Ns::R, "id");
}

}  // namespace

// Percent-encodes bytes that cannot appear as-is in a URI: controls, space, DEL and a few
// punctuation marks; bytes from 0x80 up, and so UTF-8 sequences, pass through. "a b" becomes
// "a%20b".
std::string encodeUriTarget(std::string_view target) {
    std::string out;
    for (char ch : target) {
        auto c = static_cast<unsigned char>(ch);
        bool bad = c <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '^' || c == '`' || c == '{' ||
                   c == '|' || c == '}';
        if (bad) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

Hyperlinks::Hyperlinks(PartXml mainPart, PartXml mainRels) : mPart(std::move(mainPart)), mRels(std::move(mainRels)) {
    refresh();
}

Hyperlinks::~Hyperlinks() = default;

void Hyperlinks::refresh() {
    mItems.clear();
    mFields = std::make_unique<Fields>(mPart);
    std::map<pugi::xml_node_struct*, int> fieldByBegin;
    for (int i = 1; i <= mFields->Count(); ++i) {
        auto& f = mFields->Item(i);
        // Complex and simple HYPERLINK fields are found by their begin node; w:hyperlink records
        // of Fields are skipped because the walk below finds the elements itself.
        if (f.encoding() != Field::Encoding::HyperlinkElement && f.Type() == wdFieldHyperlink)
            fieldByBegin[f.begin().internal_object()] = i - 1;
    }
    auto body = xml::child(mPart.root(), Ns::W, "body");
    if (!body) return;
    xml::walk(body, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element || outsideStory(n)) return false;
        auto it = fieldByBegin.find(n.internal_object());
        // The walk yields every kind in document order, so Item numbering follows the text.
        if (it != fieldByBegin.end()) mItems.push_back({Kind::Field, n, it->second});
        if (xml::is(n, Ns::W, "hyperlink")) mItems.push_back({Kind::Element, n});
        if (xml::is(n, Ns::WP, "docPr"))
            if (auto click = xml::child(n, Ns::A, "hlinkClick"); click && relId(click))
                mItems.push_back({Kind::Drawing, click});
        return true;
    });
}

const Hyperlinks::Item& Hyperlinks::at(int index) const {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mItems[static_cast<size_t>(index - 1)];
}

pugi::xml_node Hyperlinks::relationship(std::string_view id) const {
    for (auto r = mRels.root().first_child(); r; r = r.next_sibling())
        if (r.type() == pugi::node_element && xml::localName(r) == "Relationship" && id == r.attribute("Id").value())
            return r;
    return {};
}

int Hyperlinks::usesOf(std::string_view id) const {
    int uses = 0;
    xml::walk(mPart.root(), [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return false;
        for (auto a = n.first_attribute(); a; a = a.next_attribute())
            if (id == a.value() && xml::attrNs(n, a) == Ns::R) ++uses;
        return true;
    });
    return uses;
}

std::string Hyperlinks::newRelationshipId() const {
    long max = 0;
    for (auto r = mRels.root().first_child(); r; r = r.next_sibling()) {
        std::string_view id = r.attribute("Id").value();
        // The new id is one past the highest numeric rId suffix, then raised further while taken:
        // rId3 and rId7 give rId8.
        if (id.size() > 3 && id.substr(0, 3) == "rId") max = std::max(max, std::strtol(id.data() + 3, nullptr, 10));
    }
    std::string id;
    do id = "rId" + std::to_string(++max);
    while (relationship(id));
    return id;
}

std::u16string Hyperlinks::Address(int index) const {
    const Item& item = at(index);
    if (item.kind == Kind::Field) {
        auto parts = mFields->Item(item.field + 1).codeParts();
        auto parsed = parseFieldCode(parts.front());
        // The address is the text of the first argument of the first code part, or empty when
        // there is none.
        return parsed.arguments.empty() ? std::u16string() : parsed.arguments.front().text;
    }
    auto id = relId(item.node);
    if (!id) return {};
    auto rel = relationship(id.value());
    return rel ? text::fromUtf8(rel.attribute("Target").value()) : std::u16string();
}

void Hyperlinks::SetAddress(int index, std::u16string_view address) {
    Item item = at(index);
    if (item.kind == Kind::Field) {
        auto& field = mFields->Item(item.field + 1);
        auto code = field.codeParts().front();
        auto parsed = parseFieldCode(code);
        std::u16string quoted = quoteFieldArgument(address);
        std::u16string updated;
        if (!parsed.arguments.empty()) {
            const auto& arg = parsed.arguments.front();
            // The first argument's span is replaced by the quoted address, keeping any switches
            // around it; without an argument it goes right after the keyword.
            updated = code.substr(0, arg.start) + quoted + code.substr(arg.end);
        } else {
            size_t at = parsed.keyword.end;
            updated = code.substr(0, at) + u" " + quoted + code.substr(at);
        }
        if (field.setCodePart(0, updated)) mPart.touch();
        return;
    }
    std::string target = encodeUriTarget(text::toUtf8(address));
    auto id = relId(item.node);
    // This check comes before the empty-address case, so clearing also throws when there is no
    // relationships part.
    if (!mRels) throw EngineError(kErrBadValue, "The document has no relationships part for the link.");
    // An empty address removes the link's r:id and leaves the relationship entry in place.
    if (address.empty()) {
        if (id) {
            item.node.remove_attribute(id);
            mPart.touch();
        }
        return;
    }
    pugi::xml_node rel = id ? relationship(id.value()) : pugi::xml_node();
    if (rel && std::string_view(rel.attribute("Target").value()) == target) return;
    // A link with no relationship, or one whose relationship is shared, gets a new one of its own.
    if (!rel || usesOf(id.value()) > 1) {
        // A new relationship for this link alone.
        std::string newId = newRelationshipId();
        pugi::xml_node created;
        if (rel) {
            // Copying the shared relationship keeps its Type and TargetMode; only Id and, below,
            // Target change.
            created = mRels.root().insert_copy_after(rel, rel);
        } else {
            created = mRels.root().append_child("Relationship");
            created.append_attribute("Id");
            bool strict = false;
            // A Type starting with purl.oclc.org in any existing relationship selects the Strict
            // hyperlink type for the new entry.
            for (auto r = mRels.root().first_child(); r; r = r.next_sibling())
                strict = strict || std::string_view(r.attribute("Type").value()).find("purl.oclc.org") == 0 ||
                         std::string_view(r.attribute("Type").value()).find("http://purl.oclc.org") == 0;
            created.append_attribute("Type") = strict ? kHyperlinkTypeStrict : kHyperlinkType;
            created.append_attribute("Target");
            created.append_attribute("TargetMode") = "External";
        }
        created.attribute("Id").set_value(newId.c_str());
        if (id) {
            id.set_value(newId.c_str());
        } else {
            item.node.append_attribute((xml::prefixFor(item.node, Ns::R, "r:") + "id").c_str()) = newId.c_str();
        }
        rel = created;
        mPart.touch();
    }
    // The relationship's Target gets the encoded address, whether the relationship is new or
    // existing.
    rel.attribute("Target").set_value(target.c_str());
    mRels.touch();
}

}  // namespace tarnwick::word
