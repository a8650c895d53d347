#pragma once
// Word packages written from inline XML for the place tests, and a test
// fixture that opens one and runs a pass of the engine on it.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Messages.h"
#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "run/WordConnector.h"
#include "support/Package.h"
#include "support/RecordingMessages.h"
#include "support/TempFolder.h"
#include "word/Document.h"

namespace tarnwick::places_test {

using Rel = testing::Relationship;

struct PackageContent {
    std::string body;  // the inside of w:body, section properties included
    std::vector<Rel> documentRels;
    std::vector<std::pair<std::string, std::string>> parts;  // further parts: name, XML
    std::vector<Rel> packageRels;                            // beside the main document's
    std::string documentRelsXml;                             // when set, the whole .rels of the main part
};

// The main part always has its relationships part here, empty or not.
inline void writeDocx(const std::filesystem::path& path, const PackageContent& docContent) {
    testing::DocxSkeleton s;
    s.body = docContent.body;
    for (const auto& r : docContent.packageRels) s.packageRelationships += testing::relationshipXml(r);
    s.parts.emplace_back("word/_rels/document.xml.rels", docContent.documentRelsXml.empty()
                                                             ? testing::relationshipsPart(docContent.documentRels)
                                                             : docContent.documentRelsXml);
    s.parts.insert(s.parts.end(), docContent.parts.begin(), docContent.parts.end());
    for (const auto& [name, xml] : docContent.parts) s.contentTypes += testing::contentTypeOverride(name);
    testing::writeZip(path, testing::docxParts(s));
}

struct Row {
    std::u16string find;
    std::u16string replace;
    bool firstOnly = false;
    std::u16string searchType = u"Normal Search";
};

class PlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setProgramFolder(tmp.path());
        connector.setMessages(&messages);
    }
    void TearDown() override { connector.setDocument(nullptr); }

    // The mode of the run the passes below belong to.
    void setMode(RunMode mode) {
        RunSettings settings;
        settings.mode = mode;
        connector.setRunSettings(settings);
    }

    std::filesystem::path write(const PackageContent& docContent, const std::string& name = "doc.docx") {
        auto path = tmp / name;
        writeDocx(path, docContent);
        return path;
    }
    word::Document& open(const std::filesystem::path& path) {
        connector.setDocument(nullptr);
        doc = std::make_unique<word::Document>(path, u"", u"");
        connector.setDocument(doc.get());
        return *doc;
    }
    word::Document& open(const PackageContent& docContent) { return open(write(docContent)); }

    Entry& row(const Row& r) {
        entry = std::make_unique<Entry>();
        entry->FindWhat = r.find;
        entry->ReplaceWith = r.replace;
        entry->ReplaceFirstOnly = r.firstOnly;
        entry->SearchType = r.searchType;
        return *entry;
    }

    // A part of the open document as it would be saved.
    std::string part(const std::string& name) {
        std::ostringstream os;
        doc->partXml(name).save(os, "", pugi::format_raw | pugi::format_no_declaration);
        std::string x = os.str();
        if (x.rfind("<?xml", 0) == 0) x.erase(0, x.find("?>") + 2);  // a declaration kept as a node
        return x;
    }
    std::string body() { return testing::bodyOf(part("word/document.xml")); }
    std::string errorLog() { return testing::readFile(tmp / "Errors.Log"); }

    testing::TempFolder tmp;
    testing::RecordingMessages messages;
    WordConnector connector;
    std::unique_ptr<word::Document> doc;
    std::unique_ptr<Entry> entry;
};

inline std::string para(const std::string& text) {
    return R"(<w:p><w:r><w:t xml:space="preserve">)" + text + "</w:t></w:r></w:p>";
}

}  // namespace tarnwick::places_test
