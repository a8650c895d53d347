/*
 * Implements built-in document properties as a fixed table of 34 rows. Each row is tied to an
 * element of the core or app property part, to the file size given at construction, or to nothing.
 * Every indexed call goes through at, which turns the 1-based index into a row or throws. Value
 * reads the row's element text, and dates must parse or the read fails. SetValue converts the text
 * to the row's type, creates the element under the part's root when absent, and touches the part
 * only when the stored text changes.
 */
#include "word/objects/BuiltInDocumentProperties.h"

#include <array>

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/PropertyText.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;
using Type = BuiltInDocumentProperties::Type;

// Core and App name the part holding the element; FileSize reads the size given at construction;
// Unsupported can be neither read nor written.
enum class Source { Core, App, FileSize, Unsupported };

struct Property {
    const char* name;
    Source source;
    Ns ns;               // of the element (core part: cp, dc, dcterms)
    const char* local;   // element name
    const char* prefix;  // prefix used when the element has to be created
    Type type;
};

// Row order is the public 1-based index order, so a new row shifts every index after it. The array
// size must equal the row count.
constexpr std::array<Property, 34> kProperties = {{
    {"Title", Source::Core, Ns::DC, "title", "dc:", Type::String},
    {"Subject", Source::Core, Ns::DC, "subject", "dc:", Type::String},
    {"Author", Source::Core, Ns::DC, "creator", "dc:", Type::String},
    {"Keywords", Source::Core, Ns::CP, "keywords", "cp:", Type::String},
    {"Comments", Source::Core, Ns::DC, "description", "dc:", Type::String},
    {"Template", Source::App, Ns::EP, "Template", "", Type::String},
    {"Last author", Source::Core, Ns::CP, "lastModifiedBy", "cp:", Type::String},
    {"Revision number", Source::Core, Ns::CP, "revision", "cp:", Type::String},
    {"Application name", Source::App, Ns::EP, "Application", "", Type::String},
    {"Last print date", Source::Core, Ns::CP, "lastPrinted", "cp:", Type::Date},
    {"Creation date", Source::Core, Ns::DCTERMS, "created", "dcterms:", Type::Date},
    {"Last save time", Source::Core, Ns::DCTERMS, "modified", "dcterms:", Type::Date},
    {"Total editing time", Source::App, Ns::EP, "TotalTime", "", Type::Number},
    {"Number of pages", Source::App, Ns::EP, "Pages", "", Type::Number},
    {"Number of words", Source::App, Ns::EP, "Words", "", Type::Number},
    {"Number of characters", Source::App, Ns::EP, "Characters", "", Type::Number},
    {"Security", Source::App, Ns::EP, "DocSecurity", "", Type::Number},
    {"Category", Source::Core, Ns::CP, "category", "cp:", Type::String},
    {"Format", Source::Unsupported, Ns::EP, "PresentationFormat", "", Type::String},
    {"Manager", Source::App, Ns::EP, "Manager", "", Type::String},
    {"Company", Source::App, Ns::EP, "Company", "", Type::String},
    {"Number of bytes", Source::FileSize, Ns::Other, "", "", Type::Number},
    {"Number of lines", Source::App, Ns::EP, "Lines", "", Type::Number},
    {"Number of paragraphs", Source::App, Ns::EP, "Paragraphs", "", Type::Number},
    {"Number of slides", Source::Unsupported, Ns::EP, "Slides", "", Type::Number},
    {"Number of notes", Source::App, Ns::EP, "Notes", "", Type::Number},
    {"Number of hidden Slides", Source::Unsupported, Ns::EP, "HiddenSlides", "", Type::Number},
    {"Number of multimedia clips", Source::Unsupported, Ns::EP, "MMClips", "", Type::Number},
    {"Hyperlink base", Source::App, Ns::EP, "HyperlinkBase", "", Type::String},
    {"Number of characters (with spaces)", Source::App, Ns::EP, "CharactersWithSpaces", "", Type::Number},
    {"Content type", Source::Core, Ns::CP, "contentType", "cp:", Type::String},
    {"Content status", Source::Core, Ns::CP, "contentStatus", "cp:", Type::String},
    {"Language", Source::Core, Ns::DC, "language", "dc:", Type::String},
    {"Document version", Source::Core, Ns::CP, "version", "cp:", Type::String},
}};

const Property& at(int index) {
    // Indexes run from 1 to 34, so 0 and 35 both throw.
    if (index < 1 || index > static_cast<int>(kProperties.size()))
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return kProperties[static_cast<size_t>(index - 1)];
}

[[noreturn]] void unreadable() {
    throw EngineError(kErrBadValue, "The value of this document property is not available.");
}

[[noreturn]] void unwritable() {
    throw EngineError(kErrBadValue, "Type mismatch");
}

}  // namespace

BuiltInDocumentProperties::BuiltInDocumentProperties(PartXml core, PartXml app, std::optional<uint64_t> fileSize)
    : mCore(std::move(core)), mApp(std::move(app)), mFileSize(fileSize) {}

int BuiltInDocumentProperties::Count() const {
    return static_cast<int>(kProperties.size());
}

std::u16string BuiltInDocumentProperties::Name(int index) const {
    return text::u16(at(index).name);
}

BuiltInDocumentProperties::Type BuiltInDocumentProperties::PropertyType(int index) const {
    return at(index).type;
}

int BuiltInDocumentProperties::IndexOf(std::u16string_view name) const {
    for (size_t i = 0; i < kProperties.size(); ++i)
        if (text::equalsIgnoringCase(text::u16(kProperties[i].name), name)) return static_cast<int>(i) + 1;
    return 0;
}

pugi::xml_node BuiltInDocumentProperties::element(int index, bool create) {
    const Property& p = at(index);
    // Every row that is not Core goes to the app part; FileSize and Unsupported rows never get
    // here from Value or SetValue.
    const PartXml& part = p.source == Source::Core ? mCore : mApp;
    auto root = part.root();
    // A part with no root yields a null node, even when create is true.
    if (!root) return {};
    if (auto e = xml::child(root, p.ns, p.local)) return e;
    if (!create) return {};
    // A created element takes the prefix that prefixFor works out from the root for the row's
    // namespace, and is appended as the root's last child.
    std::string name = xml::prefixFor(root, p.ns, p.prefix) + p.local;
    return root.append_child(name.c_str());
}

std::u16string BuiltInDocumentProperties::Value(int index) const {
    const Property& p = at(index);
    switch (p.source) {
        case Source::Unsupported:
            // unreadable never returns, so no case falls through into the next.
            unreadable();
        case Source::FileSize:
            if (!mFileSize) unreadable();
            return text::u16(std::to_string(*mFileSize));
        case Source::Core:
        case Source::App:
            break;
    }
    // With create false, element only looks nodes up, so the const_cast changes nothing.
    auto e = const_cast<BuiltInDocumentProperties*>(this)->element(index, false);
    // A missing element reads as empty text, which strings and numbers return as "" and dates
    // reject.
    std::string raw = e ? e.text().get() : "";
    if (p.type == Type::Date) {
        auto t = proptext::parseW3cdtf(raw);
        if (!t) unreadable();
        // Dates are stored in W3CDTF form and shown as proptext's date text. Numbers come back
        // exactly as stored.
        return proptext::dateText(*t);
    }
    return text::fromUtf8(raw);
}

void BuiltInDocumentProperties::SetValue(int index, const std::u16string& value) {
    const Property& p = at(index);
    // File size and unsupported rows fail before any conversion is tried.
    if (p.source == Source::Unsupported || p.source == Source::FileSize) unwritable();
    std::string stored;
    switch (p.type) {
        case Type::String:
            stored = text::toUtf8(value);
            break;
        case Type::Number:
        case Type::Float: {
            auto n = proptext::parseInteger(value);
            // Number and Float rows take only whole numbers from 0 to 2147483647, so "-1" and
            // "3000000000" both fail.
            if (!n || *n < 0 || *n > 2147483647LL) unwritable();
            stored = std::to_string(*n);
            break;
        }
        case Type::Date: {
            auto t = proptext::parseDateText(value);
            if (!t) unwritable();
            stored = proptext::formatW3cdtf(*t);
            break;
        }
        case Type::Boolean:
            unwritable();
    }
    const PartXml& part = p.source == Source::Core ? mCore : mApp;
    // A missing part fails here, after the value has been converted and before any element is
    // created.
    if (!part) throw EngineError(kErrBadValue, "The document has no property part to write to.");
    auto e = element(index, true);
    if (!e) throw EngineError(kErrBadValue, "The document property part cannot be written.");
    // An unchanged value returns early, leaving the part untouched.
    if (std::string_view(e.text().get()) == stored) return;
    while (e.first_child()) e.remove_child(e.first_child());
    e.text().set(stored.c_str());
    part.touch();
}

}  // namespace tarnwick::word
