#pragma once
// word/xml: the WordprocessingML vocabulary, one definition each — element
// identity by namespace and local name (so that a file that spells its
// prefixes differently, or uses the Strict namespaces, reads the same), the
// tags the text map dispatches on (Tags.h), the characters elements stand for
// (Glyphs.h), and the small editing helpers every reader and writer shares.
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

// The WordprocessingML main namespace, Transitional and Strict.
inline constexpr const char* kWordMlUri = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* kWordMlStrictUri = "http://purl.oclc.org/ooxml/wordprocessingml/main";
inline bool isWordMlUri(std::string_view uri) {
    return uri == kWordMlUri || uri == kWordMlStrictUri;
}

// The prefix ("w:", or "" for a default namespace) that the document element
// of node's tree binds to WordprocessingML; "w:" when it binds none.
std::string wordPrefix(pugi::xml_node anyNode);

// The namespace of the element's (or attribute's) prefix, resolved in scope.
Ns nsOf(pugi::xml_node node);
Ns attrNs(pugi::xml_node owner, pugi::xml_attribute attr);
// The name without its prefix (for elements and attributes alike).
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

// Recursive walks over document XML stop at this depth with an EngineError:
// Word refuses such files too, and a deeper recursion would exhaust the stack.
inline constexpr int kMaxNesting = 1000;
[[noreturn]] void throwNestedTooDeeply();

// Counts one level of a recursive walk for as long as it lives.
class NestingGuard {
public:
    explicit NestingGuard(int& depth) : mDepth(depth) {
        if (++mDepth > kMaxNesting) {
            --mDepth;
            throwNestedTooDeeply();
        }
    }
    ~NestingGuard() { --mDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& mDepth;
};

// Walks the subtree depth-first in document order; the visitor returns false to
// skip a node's children.
void walk(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit);
// The same, with leave called once a node's children are done (or skipped).
void walk(pugi::xml_node root, const std::function<bool(pugi::xml_node)>& visit,
          const std::function<void(pugi::xml_node)>& leave);

// The truth of an on/off value: everything but "0", "false" and "off" is on.
bool onOffValue(std::string_view value);
// w:val style truth value of an on/off element: absent attribute = on.
bool onOff(pugi::xml_node element);

// A text box's content (w:txbxContent, or the Strict VML choice's wne:txbxContent).
bool isTextBox(pugi::xml_node node);

// Sets the text of a w:t / w:instrText element, with xml:space="preserve"
// exactly where leading, trailing or doubled blanks need it (readers may
// otherwise strip them).
void setPreservedText(pugi::xml_node element, std::string_view utf8);

// Relationship types and part names are compared by their tails.
inline bool endsWith(std::string_view s, std::string_view tail) {
    return s.ends_with(tail);
}

}  // namespace tarnwick::word::xml
