#pragma once
// Documents described by their text rather than their XML, for the tests of
// whole runs: paragraphs, a header and footer, custom properties, forms
// protection.
#include <filesystem>
#include <string>
#include <vector>

namespace tarnwick::testing {

struct CustomProperty {
    std::string name;
    std::string type;  // "lpwstr", "i4", "r8", "bool"
    std::string value;
};

struct DocxContent {
    std::vector<std::string> paragraphs;
    std::string header;  // empty: none
    std::string footer;  // empty: none
    std::vector<CustomProperty> customProperties;
    bool formsProtected = false;
    std::string settings;  // further children of w:settings (XML)
    std::string bodyXml;   // the body's paragraphs as XML, used instead of `paragraphs` when set
};

std::string xmlEscape(const std::string& text);
std::string paragraphXml(const std::string& text);
// Plain paragraphs, one per '\n'-separated line of the text.
std::string paragraphsXml(const std::string& lines);
void writeDocx(const std::filesystem::path& file, const DocxContent& content);
// The text of the w:t elements of a part, in order (runs may be split anywhere).
std::string visibleText(const std::string& xml);

}  // namespace tarnwick::testing
