/*
 * Parses inline XML into pugixml trees for tests and hands them out as word::PartXml objects whose
 * change callback counts each report. TestPart owns the tree, so a PartXml from part() points into
 * it and is usable only while that TestPart lives. str() serialises with no declaration and no
 * indentation, so tests can compare exact strings. document() wraps body markup in a w:document
 * root that carries the kW namespace declarations.
 */
#pragma once
// Parts built from inline XML for the document-object tests.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>

#include "word/objects/PartXml.h"

namespace tarnwick::places_test {

inline constexpr const char* kW =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// One parsed part and how often it was reported changed.
struct TestPart {
    std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
    int changes = 0;

    explicit TestPart(const std::string& xml) {
        // parse_ws_pcdata_single keeps whitespace-only text when it is an element's only child, so
        // <w:t> </w:t> keeps its space. A parse failure records a non-fatal test failure, printed
        // with the XML, and the object is still built.
        auto r = doc->load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        EXPECT_TRUE(r) << r.description() << "\n" << xml;
    }
    word::PartXml part() {
        // The lambda captures this, so each change the PartXml reports increments changes on this
        // TestPart, and the PartXml must not outlive it.
        return word::PartXml{doc.get(), [this] { ++changes; }};
    }
    std::string str() const {
        std::ostringstream os;
        doc->save(os, "", pugi::format_raw | pugi::format_no_declaration);
        return os.str();
    }
};

// A main part whose body holds the given markup.
inline std::string document(const std::string& body) {
    return std::string("<w:document ") + kW + "><w:body>" + body + "</w:body></w:document>";
}

}  // namespace tarnwick::places_test
