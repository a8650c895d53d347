// One case per place from tests/fixtures/places: parts before, the pass, parts after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include "PackageFixture.h"
#include "base/Utf.h"
#include "run/Places.h"

namespace tarnwick::places_test {
namespace {

namespace fs = std::filesystem;

// One parsed .case file. The name comes from the file stem. Key lines come before any block. The
// before parts keep their file order, and the after parts are looked up by part name.
struct Case {
    std::string name;
    std::map<std::string, std::string> keys;
    std::vector<std::pair<std::string, std::string>> before;
    std::map<std::string, std::string> after;
};

// A line "=== before <part>" or "=== after <part>" starts a block, and the lines after it are
// appended to that part. Lines before the first block are key/value pairs split at the first
// space: "find cat" gives keys["find"] = "cat", and a key with no space gets an empty value.
Case readCase(const fs::path& file) {
    Case c;
    c.name = file.stem().string();
    std::ifstream in(file);
    std::string line, block, part;
    // For a before block this appends an empty entry for the part, so the pointer taken just below
    // has a string to point at.
    auto flush = [&] {
        if (block.empty()) return;
        if (block == "before") c.before.push_back({part, {}});
    };
    std::string* target = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("=== ", 0) == 0) {
            auto rest = line.substr(4);
            block = rest.substr(0, rest.find(' '));
            part = rest.substr(rest.find(' ') + 1);
            flush();
            // The pointer is set again at every header, right after any push_back that could move
            // the vector's elements.
            target = block == "before" ? &c.before.back().second : &c.after[part];
            continue;
        }
        if (target) {
            *target += line;
        } else if (!line.empty()) {
            auto space = line.find(' ');
            c.keys[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
        }
    }
    return c;
}

// Reads every .case file in the fixtures' places folder, sorted by path so test order and names
// stay stable.
std::vector<Case> cases() {
    std::vector<Case> out;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(fs::path(TARNWICK_FIXTURES_DIR) / "places"))
        if (e.path().extension() == ".case") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) out.push_back(readCase(f));
    return out;
}

// Makes gtest print a case by its name alone instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Finds the clsCounts member whose jsonName in kPlaces matches, and reads it through a pointer to
// member. An unknown name throws out_of_range, which fails the test.
int32_t counter(const clsCounts& c, const std::string& name) {
    for (const Place& place : kPlaces)
        if (place.jsonName == name) return c.*place.member;
    throw std::out_of_range("no counter " + name);
}

class GoldenTest : public PlacesTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GoldenTest, PartsAfterThePass) {
    const Case& c = GetParam();
    PackageContent docContent;
    // This empty paragraph with section properties is the default body. A case that supplies
    // word/document.xml replaces it.
    docContent.body = "<w:p/><w:sectPr/>";
    const std::string decl = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    // The document part goes in as bare body XML. The relationships part and all other parts get
    // the XML declaration prepended. The core and custom property parts also get package
    // relationships, so the property passes can reach them.
    for (const auto& [name, xml] : c.before) {
        if (name == "word/document.xml")
            docContent.body = xml;
        else if (name == "word/_rels/document.xml.rels")
            docContent.documentRelsXml = decl + xml;
        else
            docContent.parts.push_back({name, decl + xml});
        if (name == "docProps/core.xml")
            docContent.packageRels.push_back(
                {"rC", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", name});
        if (name == "docProps/custom.xml") docContent.packageRels.push_back({"rU", "custom-properties", name});
    }
    // Search-only mode is chosen only when the key is present and exactly "1"; any other value
    // replaces.
    setMode(c.keys.count("searchonly") && c.keys.at("searchonly") == "1" ? RunMode::SearchOnly : RunMode::Replace);
    open(docContent);
    Entry& e = row({text::fromUtf8(c.keys.at("find")), text::fromUtf8(c.keys.at("replace")),
                    c.keys.count("firstonly") && c.keys.at("firstonly") == "1"});
    const std::string& pass = c.keys.at("pass");
    // Maps each pass name to its call. passes.at throws out_of_range for a name not in the map,
    // which fails the case.
    const std::map<std::string, std::function<void()>> passes = {
        {"FindAndReplaceinbody", [&] { connector.FindAndReplaceinbody(e); }},
        {"FindAndReplaceHeader", [&] { connector.FindAndReplaceHeader(e); }},
        {"FindAndReplaceFooter", [&] { connector.FindAndReplaceFooter(e); }},
        {"FindAndReplaceShape", [&] { connector.FindAndReplaceShape(e); }},
        {"FindAndReplaceInlineShapes", [&] { connector.FindAndReplaceInlineShapes(e); }},
        {"FindAndReplaceHyperLink", [&] { connector.FindAndReplaceHyperLink(e); }},
        {"FindAndReplaceBuiltinProperties", [&] { connector.FindAndReplaceBuiltinProperties(e); }},
        {"FindAndReplaceCustomProperties", [&] { connector.FindAndReplaceCustomProperties(e); }},
        {"findReplaceBookMarkName", [&] { connector.findReplaceBookMarkName(e); }},
        {"FindAndReplaceFormDropList", [&] { connector.FindAndReplaceFormDropList(e); }},
        {"FindReplaceCodes",
         [&] { connector.FindReplaceCodes(e, c.keys.count("update") && c.keys.at("update") == "1"); }}};
    passes.at(pass)();

    EXPECT_EQ(counter(e.counts(), c.keys.at("counter")), std::stoi(c.keys.at("count")));
    // A case with a notice key expects exactly one notice with that text. Any other case expects
    // no notices at all.
    if (c.keys.count("notice")) {
        ASSERT_EQ(messages.notices().size(), 1u);
        EXPECT_EQ(messages.notices()[0], text::fromUtf8(c.keys.at("notice")));
    } else {
        EXPECT_TRUE(messages.notices().empty());
    }
    // Only parts listed under before are checked. A part without an after block must come back
    // byte for byte as it went in. The document part is read through body(), so it is compared as
    // bare body XML, like its input.
    for (const auto& [name, xml] : c.before) {
        std::string expected = c.after.count(name) ? c.after.at(name) : xml;
        std::string actual = name == "word/document.xml" ? body() : part(name);
        EXPECT_EQ(actual, expected) << name;
    }
    // Every pass must finish without writing to the error log.
    EXPECT_EQ(errorLog(), "");
}

// Characters other than letters and digits become '_' to make a valid gtest name; for example,
// "body-first" becomes "body_first".
INSTANTIATE_TEST_SUITE_P(Places, GoldenTest, ::testing::ValuesIn(cases()), [](const auto& info) {
    std::string n;
    for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
});

}  // namespace
}  // namespace tarnwick::places_test
