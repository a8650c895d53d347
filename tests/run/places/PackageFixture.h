#pragma once
// Word packages written from inline XML for the place tests, and a test
// fixture that opens one and runs a pass of the engine on it.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "XmlFixture.h"
#include "app/Messages.h"
#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "run/RunFlags.h"
#include "run/WordConnector.h"
#include "support/TempFolder.h"
#include "word/Document.h"

namespace tarnwick::places_test {

struct Rel {
    std::string id;
    std::string type;  // the last segment of the officeDocument relationship type ("header", "hyperlink" ...)
    std::string target;
    bool external = false;
};

struct PackageContent {
    std::string body;  // the inside of w:body, section properties included
    std::vector<Rel> documentRels;
    std::vector<std::pair<std::string, std::string>> parts;  // further parts: name, XML
    std::vector<Rel> packageRels;                            // beside the main document's
    std::string documentRelsXml;                             // when set, the whole .rels of the main part
};

inline std::string relsXml(const std::vector<Rel>& rels) {
    std::string x = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    for (const auto& r : rels) {
        std::string type = r.type.find("://") != std::string::npos
                               ? r.type
                               : "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + r.type;
        x += R"(<Relationship Id=")" + r.id + R"(" Type=")" + type + R"(" Target=")" + r.target + "\"" +
             (r.external ? R"( TargetMode="External")" : "") + "/>";
    }
    return x + "</Relationships>";
}

inline std::string contentTypeOf(const std::string& name) {
    const std::string o = "application/vnd.openxmlformats-officedocument.";
    if (name.find("word/header") == 0) return o + "wordprocessingml.header+xml";
    if (name.find("word/footer") == 0) return o + "wordprocessingml.footer+xml";
    if (name == "word/settings.xml") return o + "wordprocessingml.settings+xml";
    if (name == "docProps/core.xml") return "application/vnd.openxmlformats-package.core-properties+xml";
    if (name == "docProps/app.xml") return o + "extended-properties+xml";
    if (name == "docProps/custom.xml") return o + "custom-properties+xml";
    return "";
}

inline void writeDocx(const std::filesystem::path& path, const PackageContent& docContent) {
    std::vector<std::pair<std::string, std::string>> parts;
    std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)";
    for (const auto& [name, xml] : docContent.parts)
        if (auto ct = contentTypeOf(name); !ct.empty())
            types += R"(<Override PartName="/)" + name + R"(" ContentType=")" + ct + R"("/>)";
    parts.push_back({"[Content_Types].xml", types + "</Types>"});
    std::vector<Rel> pkg{{"rId1", "officeDocument", "word/document.xml"}};
    pkg.insert(pkg.end(), docContent.packageRels.begin(), docContent.packageRels.end());
    parts.push_back({"_rels/.rels", relsXml(pkg)});
    parts.push_back({"word/document.xml",
                     R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" + document(docContent.body)});
    parts.push_back({"word/_rels/document.xml.rels", docContent.documentRelsXml.empty()
                                                         ? relsXml(docContent.documentRels)
                                                         : docContent.documentRelsXml});
    parts.insert(parts.end(), docContent.parts.begin(), docContent.parts.end());

    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : parts) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("zip_file_add failed");
        }
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

// Messages recorded instead of shown.
class RecordedMessages : public Messages {
public:
    Answer message(int, Buttons, const std::vector<std::u16string>&) override { return Answer::Ok; }
    void notice(const std::u16string& text) override { notices.push_back(text); }
    std::vector<std::u16string> notices;
};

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
        gSearchOnly = false;
    }
    void TearDown() override {
        connector.setDocument(nullptr);
        gSearchOnly = false;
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
    std::string body() {
        std::string x = part("word/document.xml");
        auto a = x.find("<w:body>"), b = x.rfind("</w:body>");
        return x.substr(a + 8, b - a - 8);
    }
    std::string errorLog() { return testing::readFile(tmp / "Errors.Log"); }

    testing::TempFolder tmp;
    RecordedMessages messages;
    WordConnector connector;
    std::unique_ptr<word::Document> doc;
    std::unique_ptr<Entry> entry;
};

inline std::string para(const std::string& text) {
    return R"(<w:p><w:r><w:t xml:space="preserve">)" + text + "</w:t></w:r></w:p>";
}

}  // namespace tarnwick::places_test
