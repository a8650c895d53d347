/*
 * Implements custom document properties over the custom property part. Each property element
 * carries a name attribute and a child in the vt namespace whose element name gives the value's
 * type. Properties are addressed by 1-based position among the root's property children, with a
 * fresh scan on each call. Value turns the stored text into display text by kind, and SetValue
 * parses text back into the stored type, refusing values that type cannot hold; the type element
 * itself is never renamed.
 */
#include "word/objects/CustomDocumentProperties.h"

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/PropertyText.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

enum class Kind { Text, Integer, Unsigned, Float, Boolean, Date, Other };

Kind kindOf(std::string_view local) {
    // The local name of the value element decides the kind, and any name not listed here is Other.
    if (local == "lpwstr" || local == "lpstr" || local == "bstr") return Kind::Text;
    if (local == "i1" || local == "i2" || local == "i4" || local == "i8" || local == "int") return Kind::Integer;
    if (local == "ui1" || local == "ui2" || local == "ui4" || local == "ui8" || local == "uint") return Kind::Unsigned;
    if (local == "r4" || local == "r8" || local == "decimal") return Kind::Float;
    if (local == "bool") return Kind::Boolean;
    if (local == "filetime" || local == "date") return Kind::Date;
    return Kind::Other;
}

// The limits of the integer types, so that a written value stays valid for its type.
bool fits(std::string_view local, long long v) {
    if (local == "i1") return v >= -128 && v <= 127;
    if (local == "i2") return v >= -32768 && v <= 32767;
    if (local == "i4" || local == "int") return v >= -2147483648LL && v <= 2147483647LL;
    if (local == "ui1") return v >= 0 && v <= 255;
    if (local == "ui2") return v >= 0 && v <= 65535;
    if (local == "ui4" || local == "uint") return v >= 0 && v <= 4294967295LL;
    if (local == "ui8") return v >= 0;
    return true;
}

pugi::xml_node valueElement(pugi::xml_node property) {
    // The first element child in the vt namespace is the value, and a property with none gives a
    // null node.
    for (auto c = property.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && xml::nsOf(c) == Ns::VT) return c;
    return {};
}

[[noreturn]] void mismatch() {
    throw EngineError(kErrBadValue, "Type mismatch");
}

}  // namespace

CustomDocumentProperties::CustomDocumentProperties(PartXml custom) : mPart(std::move(custom)) {}

int CustomDocumentProperties::Count() const {
    int n = 0;
    // Only property elements directly under the root are counted.
    for (auto c = mPart.root().first_child(); c; c = c.next_sibling())
        if (xml::is(c, Ns::CUSTOM, "property")) ++n;
    return n;
}

pugi::xml_node CustomDocumentProperties::property(int index) const {
    int n = 0;
    for (auto c = mPart.root().first_child(); c; c = c.next_sibling())
        if (xml::is(c, Ns::CUSTOM, "property") && ++n == index) return c;
    throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
}

std::u16string CustomDocumentProperties::Name(int index) const {
    return text::fromUtf8(property(index).attribute("name").value());
}

int CustomDocumentProperties::IndexOf(std::u16string_view name) const {
    int count = Count();
    // The first name that matches regardless of case wins, and 0 means no match.
    for (int i = 1; i <= count; ++i) {
        if (text::equalsIgnoringCase(Name(i), name)) return i;
    }
    return 0;
}

std::u16string CustomDocumentProperties::Value(int index) const {
    auto v = valueElement(property(index));
    // A property with no value element reads as empty.
    if (!v) return {};
    std::string_view raw = v.text().get();
    auto local = xml::localName(v);
    switch (kindOf(local)) {
        case Kind::Text:
        case Kind::Integer:
        case Kind::Unsigned:
            return text::fromUtf8(raw);
        case Kind::Float: {
            auto d = proptext::parseNumber(text::fromUtf8(raw));
            // Floats are reformatted through formatNumber. Text that does not parse, like an
            // unparseable boolean or date, is returned raw instead of failing.
            return d ? text::u16(proptext::formatNumber(*d)) : text::fromUtf8(raw);
        }
        case Kind::Boolean: {
            auto b = proptext::parseBool(text::fromUtf8(raw));
            if (!b) return text::fromUtf8(raw);
            // Booleans show as "True" or "False" whatever spelling parseBool accepted.
            return *b ? u"True" : u"False";
        }
        case Kind::Date: {
            auto t = proptext::parseW3cdtf(raw);
            return t ? proptext::dateText(*t) : text::fromUtf8(raw);
        }
        case Kind::Other:
            break;
    }
    // Other kinds read as empty.
    return {};
}

void CustomDocumentProperties::SetValue(int index, const std::u16string& value) {
    auto v = valueElement(property(index));
    // A property with no value element cannot be written, since its type is unknown.
    if (!v) mismatch();
    auto local = xml::localName(v);
    std::string stored;
    switch (kindOf(local)) {
        case Kind::Text:
            stored = text::toUtf8(value);
            break;
        case Kind::Integer:
        case Kind::Unsigned: {
            auto n = proptext::parseInteger(value);
            // Integers must parse and fit the element's type. For example, "40000" fails for i2,
            // and "-1" fails for any unsigned type.
            if (!n || !fits(local, *n)) mismatch();
            stored = std::to_string(*n);
            break;
        }
        case Kind::Float: {
            auto d = proptext::parseNumber(value);
            if (!d) mismatch();
            stored = proptext::formatNumber(*d);
            break;
        }
        case Kind::Boolean: {
            auto b = proptext::parseBool(value);
            if (!b) mismatch();
            // Booleans are always stored as "true" or "false".
            stored = *b ? "true" : "false";
            break;
        }
        case Kind::Date: {
            auto t = proptext::parseDateText(value);
            if (!t) mismatch();
            stored = proptext::formatW3cdtf(*t);
            break;
        }
        case Kind::Other:
            mismatch();
    }
    // An unchanged value returns early, leaving the part untouched.
    if (std::string_view(v.text().get()) == stored) return;
    while (v.first_child()) v.remove_child(v.first_child());
    v.text().set(stored.c_str());
    mPart.touch();
}

}  // namespace tarnwick::word
