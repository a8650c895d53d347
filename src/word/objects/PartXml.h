#pragma once
// A parsed part of the package as the document objects see it: the XML to
// read and edit, and how to tell the package that the part must be written.
#include <pugixml.hpp>

#include <functional>

namespace tarnwick::word {

struct PartXml {
    pugi::xml_document* xml = nullptr;  // null: the package has no such part
    std::function<void()> changed;      // called after every edit of the XML

    explicit operator bool() const { return xml != nullptr; }
    pugi::xml_node root() const { return xml ? xml->document_element() : pugi::xml_node(); }
    void touch() const {
        if (changed) changed();
    }
};

}  // namespace tarnwick::word
