#pragma once
// Element identity by namespace and local name, so that a file that spells
// its prefixes differently (or uses the Strict namespaces) reads the same.
// Also the small editing helpers the document objects share.
#include <pugixml.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::word::xml {

enum class Ns {
    Other,
    W,        // wordprocessingml main (Transitional or Strict)
    R,        // officeDocument relationships (attributes r:id, r:embed ...)
    WP,       // wordprocessingDrawing
    A,        // drawingml main
    WPS,      // wordprocessingShape
    WPG,      // wordprocessingGroup
    WPC,      // wordprocessingCanvas
    MC,       // markup compatibility
    V,        // VML
    CP,       // core properties
    DC,       // Dublin Core elements
    DCTERMS,  // Dublin Core terms
    EP,       // extended properties
    CUSTOM,   // custom properties
    VT,       // docPropsVTypes
    PR,       // package relationships (.rels)
    WNE,      // Word 2006 extensions (txbxContent of the Strict VML choice)
};

// The namespace of the element's (or attribute's) prefix, resolved in scope.
Ns nsOf(pugi::xml_node node);
Ns attrNs(pugi::xml_node owner, pugi::xml_attribute attr);
std::string_view localName(const char* qualified);
inline std::string_view localName(pugi::xml_node node) {
    return localName(node.name());
}

inline bool is(pugi::xml_node node, Ns ns, std::string_view local) {
    return node.type() == pugi::node_element && localName(node) == local && nsOf(node) == ns;
}
pugi::xml_node child(pugi::xml_node node, Ns ns, std::string_view local);
// The attribute with that namespace and local name (Ns::Other: no prefix).
pugi::xml_attribute attr(pugi::xml_node node, Ns ns, std::string_view local);

// The prefix in scope for ns at node ("w:" with the colon, "" for a default namespace);
// the fallback is used when the namespace is not declared at all.
std::string prefixFor(pugi::xml_node node, Ns ns, std::string_view fallback);

// Walks the subtree depth-first in document order; the visitor returns false to
// skip a node's children.
void walk(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit);

// w:val style truth value of an on/off element: absent attribute = on.
bool onOff(pugi::xml_node element);

// Sets the text of a w:t / w:instrText element, with xml:space="preserve" where
// leading, trailing or doubled blanks need it.
void setPreservedText(pugi::xml_node element, std::string_view utf8);

}  // namespace tarnwick::word::xml
