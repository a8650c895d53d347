/*
 * Resolves the namespace of elements and attributes by climbing the tree for the xmlns declaration
 * of their prefix, then mapping that URI through kUris, where Transitional and Strict spellings
 * land on the same Ns. child, attr and is match by that namespace and local name rather than by
 * the literal prefix. prefixFor and wordPrefix choose the prefix to write under. The two walks
 * visit a subtree without recursion, and the remaining helpers read on/off values and keep
 * xml:space in step with a text's blanks.
 */
#include "word/xml/XmlNames.h"

#include <cstring>

#include "word/EngineError.h"

namespace tarnwick::word::xml {
namespace {

struct UriEntry {
    const char* uri;
    Ns ns;
};

// Searched front to back by fromUri. A URI missing from this list, or the empty result for an
// unbound prefix, maps to Ns::Other.
constexpr UriEntry kUris[] = {
    {kWordMlUri, Ns::W},
    {kWordMlStrictUri, Ns::W},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", Ns::R},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", Ns::R},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", Ns::WP},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", Ns::WP},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", Ns::A},
    {"http://purl.oclc.org/ooxml/drawingml/main", Ns::A},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape", Ns::WPS},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup", Ns::WPG},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas", Ns::WPC},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", Ns::MC},
    {"urn:schemas-microsoft-com:vml", Ns::V},
    {"http://schemas.openxmlformats.org/package/2006/metadata/core-properties", Ns::CP},
    {"http://purl.org/dc/elements/1.1/", Ns::DC},
    {"http://purl.org/dc/terms/", Ns::DCTERMS},
    {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties", Ns::EP},
    {"http://purl.oclc.org/ooxml/officeDocument/extendedProperties", Ns::EP},
    {"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties", Ns::CUSTOM},
    {"http://purl.oclc.org/ooxml/officeDocument/customProperties", Ns::CUSTOM},
    {"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", Ns::VT},
    {"http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes", Ns::VT},
    {"http://schemas.openxmlformats.org/package/2006/relationships", Ns::PR},
    {"http://schemas.microsoft.com/office/word/2006/wordml", Ns::WNE},
};

Ns fromUri(std::string_view uri) {
    for (const auto& e : kUris)
        if (uri == e.uri) return e.ns;
    return Ns::Other;
}

// The namespace URI bound to prefix at node (empty prefix: default namespace).
std::string_view lookup(pugi::xml_node node, std::string_view prefix) {
    // This is the declaring attribute's name: "xmlns" for the default namespace, "xmlns:w" for
    // prefix w. The innermost ancestor that carries it wins, and non-element nodes such as the
    // document node are passed over.
    std::string name = prefix.empty() ? std::string("xmlns") : "xmlns:" + std::string(prefix);
    for (auto n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element) continue;
        if (auto a = n.attribute(name.c_str())) return a.value();
    }
    // The xml prefix is bound by the XML specification without any declaration, so it resolves
    // even when no ancestor declares it.
    if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
    return {};
}

// An unprefixed name gives an empty view, which lookup reads as the default namespace.
std::string_view prefixOf(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon ? std::string_view(qualified, static_cast<size_t>(colon - qualified)) : std::string_view();
}

}  // namespace

// Keeps everything after the first colon: "w:p" gives "p", and "p" stays "p".
std::string_view localName(const char* qualified) {
    const char* colon = std::strchr(qualified, ':');
    return colon ? std::string_view(colon + 1) : std::string_view(qualified);
}

std::string wordPrefix(pugi::xml_node anyNode) {
    // The document element is the first element child of the document, after any declaration,
    // comment or processing instruction. Only its own declarations are consulted.
    pugi::xml_node root = anyNode.root().first_child();
    while (root && root.type() != pugi::node_element) root = root.next_sibling();
    for (pugi::xml_attribute a : root.attributes()) {
        if (!isWordMlUri(a.value())) continue;
        std::string_view n = a.name();
        if (n == "xmlns") return "";
        // A declaration xmlns:x gives "x:", ready to prepend to a local name.
        if (n.substr(0, 6) == "xmlns:") return std::string(n.substr(6)) + ":";
    }
    // Also reached when the tree has no element at all, because the attributes of an empty node
    // form an empty range.
    return "w:";
}

Ns nsOf(pugi::xml_node node) {
    if (node.type() != pugi::node_element) return Ns::Other;
    return fromUri(lookup(node, prefixOf(node.name())));
}

Ns attrNs(pugi::xml_node owner, pugi::xml_attribute a) {
    auto prefix = prefixOf(a.name());
    if (prefix.empty()) return Ns::Other;  // unprefixed attributes are in no namespace
    return fromUri(lookup(owner, prefix));
}

// Looks only at direct children, and returns the first match in document order.
pugi::xml_node child(pugi::xml_node node, Ns ns, std::string_view local) {
    for (auto c = node.first_child(); c; c = c.next_sibling())
        if (is(c, ns, local)) return c;
    return {};
}

pugi::xml_attribute attr(pugi::xml_node node, Ns ns, std::string_view local) {
    for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
        if (localName(a.name()) != local) continue;
        // Ns::Other asks for an unprefixed attribute. Otherwise the prefix is resolved at node, so
        // w:val and x:val both match Ns::W when x is bound to the WordprocessingML URI.
        if (ns == Ns::Other ? prefixOf(a.name()).empty() : attrNs(node, a) == ns) return a;
    }
    return {};
}

std::string prefixFor(pugi::xml_node node, Ns ns, std::string_view fallback) {
    // Scan the declarations in scope, innermost first.
    for (auto n = node; n; n = n.parent()) {
        if (n.type() != pugi::node_element) continue;
        for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
            std::string_view name = a.name();
            // Skips every attribute whose name does not start with xmlns.
            if (name.rfind("xmlns", 0) != 0) continue;
            if (fromUri(a.value()) != ns) continue;
            if (name == "xmlns") return "";
            // Example: an outer xmlns:w is bound to the main namespace and an inner xmlns:w is
            // rebound elsewhere. From a node inside the inner element, the outer w resolves to the
            // other URI, fails this check, and the search moves on.
            if (name.size() > 6 && name[5] == ':') {
                std::string p(name.substr(6));
                // Only valid when not shadowed further in.
                if (lookup(node, p) == a.value()) return p + ":";
            }
        }
    }
    return std::string(fallback);
}

void walk(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit) {
    // Iterative so that deeply nested damaged files cannot exhaust the stack.
    pugi::xml_node n = root.first_child();
    while (n) {
        bool descend = visit(n);
        if (descend && n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling. Reaching root ends the walk, and the null
        // check covers a climb past the top.
        while (n && !n.next_sibling()) {
            n = n.parent();
            if (n == root) return;
        }
        if (!n) return;
        n = n.next_sibling();
    }
}

void walk(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit,
          const std::function<void(pugi::xml_node)>& leave) {
    pugi::xml_node n = root.first_child();
    while (n) {
        if (visit(n) && n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Reached for a leaf, or for a node whose children visit skipped, before moving on.
        // Ancestors are left as the climb passes them, so for root→A→(B, C) the order is visit A,
        // visit B, leave B, visit C, leave C, leave A.
        leave(n);
        while (!n.next_sibling()) {
            n = n.parent();
            if (!n || n == root) return;
            leave(n);
        }
        n = n.next_sibling();
    }
}

void throwNestedTooDeeply() {
    throw EngineError(kErrOpenFailed, "The document is damaged: its elements are nested too deeply.");
}

bool onOffValue(std::string_view value) {
    return !(value == "0" || value == "false" || value == "off");
}

bool onOff(pugi::xml_node element) {
    auto v = attr(element, Ns::W, "val");
    // <w:b/> is on, and <w:b w:val="false"/> is off.
    return !v || onOffValue(v.value());
}

bool isTextBox(pugi::xml_node node) {
    if (node.type() != pugi::node_element || localName(node) != "txbxContent") return false;
    Ns ns = nsOf(node);
    // Both namespaces count, so either spelling of a text box's content is recognised.
    return ns == Ns::W || ns == Ns::WNE;
}

void setPreservedText(pugi::xml_node element, std::string_view utf8) {
    element.text().set(utf8.data(), utf8.size());
    // Example: " a" and "a\t" need it, and "a  b" needs it for its doubled blank. "a b" does not,
    // and neither does a single inner tab.
    bool needs = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ' || utf8.front() == '\t' ||
                                   utf8.back() == '\t' || utf8.find("  ") != std::string_view::npos);
    auto space = element.attribute("xml:space");
    // An attribute left over from earlier text is removed when it is no longer needed, so
    // rewriting an element keeps the attribute in step with the new value.
    if (needs && !space)
        element.append_attribute("xml:space") = "preserve";
    else if (!needs && space)
        element.remove_attribute(space);
}

}  // namespace tarnwick::word::xml
