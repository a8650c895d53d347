#pragma once
// Parts parsed from inline XML for the document-object tests.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>

#include "support/Package.h"
#include "word/objects/PartXml.h"

namespace tarnwick::word::objects_test {

inline const char* const kW = testing::kWordNamespaces;

// One parsed part and how often it was reported changed.
struct TestPart {
    std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
    int changes = 0;

    explicit TestPart(const std::string& xml) {
        auto r = doc->load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
        EXPECT_TRUE(r) << r.description() << "\n" << xml;
    }
    word::PartXml part() {
        return word::PartXml{doc.get(), [this] { ++changes; }};
    }
    std::string str() const {
        std::ostringstream os;
        doc->save(os, "", pugi::format_raw | pugi::format_no_declaration);
        return os.str();
    }
};

inline std::string document(const std::string& body) {
    return testing::documentElement(body);
}

}  // namespace tarnwick::word::objects_test
