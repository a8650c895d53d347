/*
 * Builds minimal Word packages for tests and reads them back. writeDocx turns a DocxContent into
 * the XML parts of a package, adding header, footer and custom-property parts with their
 * content-type overrides and relationships only when asked, and writeZip stores the parts with
 * libzip. readPart pulls one part out of a package on disk, and visibleText joins the text of its
 * w:t elements so tests can compare results without caring how runs were split.
 */
#pragma once
// Small Word packages written from inline XML, for run-level tests.
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::testing {

struct CustomProperty {
    std::string name;
    // Used verbatim as the vt: element name around the value.
    std::string type;  // "lpwstr", "i4", "r8", "bool"
    std::string value;
};

// What writeDocx puts into a package: each string becomes one single-run paragraph, and
// formsProtected adds forms-only editing protection to the settings part.
struct DocxContent {
    std::vector<std::string> paragraphs;
    std::string header;  // empty: none
    std::string footer;  // empty: none
    std::vector<CustomProperty> customProperties;
    bool formsProtected = false;
};

// Escapes only &, < and >, which is enough for element text; quotes pass through unchanged, so
// values placed inside attributes keep any quote as it is.
inline std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// xml:space="preserve" keeps leading and trailing spaces of the text in the run.
inline std::string paragraphXml(const std::string& text) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlEscape(text) + "</w:t></w:r></w:p>";
}

// Creates or truncates the zip at path and adds each part under its name, a later part with the
// same name replacing an earlier one. Sources are built with freep 0 over the strings in parts,
// which libzip reads only at zip_close, so parts must stay alive and unchanged until then.
inline void writeZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open failed");
    for (const auto& [name, content] : parts) {
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        // On a failed add the archive is discarded rather than closed and the error is thrown.
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("zip_file_add failed");
        }
    }
    if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
}

inline void writeDocx(const std::filesystem::path& path, const DocxContent& docContent) {
    const std::string W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Content types, package relationships and document relationships start open-ended so optional
    // parts below can append their entries before the closing tags.
    std::string types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
        "<Override PartName=\"/word/settings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>";
    std::string rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"" +
        R + "/officeDocument\" Target=\"word/document.xml\"/>";
    std::string docRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdS\" Type=\"" +
        R + "/settings\" Target=\"settings.xml\"/>";
    // Header and footer references go into the section properties, which end the body after all
    // paragraphs.
    std::string sectPr = "<w:sectPr>";
    std::vector<std::pair<std::string, std::string>> parts;
    if (!docContent.header.empty()) {
        types +=
            "<Override PartName=\"/word/header1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>";
        docRels += "<Relationship Id=\"rIdH\" Type=\"" + R + "/header\" Target=\"header1.xml\"/>";
        sectPr += "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>";
        parts.push_back({"word/header1.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:hdr "
                         "xmlns:w=\"" +
                             W + "\">" + paragraphXml(docContent.header) + "</w:hdr>"});
    }
    if (!docContent.footer.empty()) {
        types +=
            "<Override PartName=\"/word/footer1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>";
        docRels += "<Relationship Id=\"rIdF\" Type=\"" + R + "/footer\" Target=\"footer1.xml\"/>";
        sectPr += "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/>";
        parts.push_back({"word/footer1.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:ftr "
                         "xmlns:w=\"" +
                             W + "\">" + paragraphXml(docContent.footer) + "</w:ftr>"});
    }
    sectPr += "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    if (!docContent.customProperties.empty()) {
        types +=
            "<Override PartName=\"/docProps/custom.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>";
        rels += "<Relationship Id=\"rId9\" Type=\"" + R + "/custom-properties\" Target=\"docProps/custom.xml\"/>";
        std::string custom =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
        // Custom properties are numbered from 2 upward in the order given.
        int pid = 2;
        for (const auto& p : docContent.customProperties) {
            custom += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) +
                      "\" name=\"" + xmlEscape(p.name) + "\"><vt:" + p.type + ">" + xmlEscape(p.value) +
                      "</vt:" + p.type + "></property>";
        }
        parts.push_back({"docProps/custom.xml", custom + "</Properties>"});
    }
    // The three open-ended XML documents are closed only after every optional part has added its
    // entries.
    types += "</Types>";
    rels += "</Relationships>";
    docRels += "</Relationships>";
    std::string body;
    for (const auto& p : docContent.paragraphs) body += paragraphXml(p);
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document xmlns:w=\"" +
                                 W + "\" xmlns:r=\"" + R + "\"><w:body>" + body + sectPr + "</w:body></w:document>";
    const std::string settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings xmlns:w=\"" + W + "\">" +
        (docContent.formsProtected ? "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>" : "") +
        "</w:settings>";
    // The five fixed parts go in front of the optional ones, so [Content_Types].xml is the first
    // entry written to the archive.
    parts.insert(parts.begin(), {{"[Content_Types].xml", types},
                                 {"_rels/.rels", rels},
                                 {"word/document.xml", document},
                                 {"word/_rels/document.xml.rels", docRels},
                                 {"word/settings.xml", settings}});
    writeZip(path, parts);
}

// One part of a package on disk; throws when the file is no zip or lacks the part.
inline std::string readPart(const std::filesystem::path& path, const std::string& name) {
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!z) throw std::runtime_error("not a zip: " + path.string());
    zip_stat_t st;
    zip_file_t* f = nullptr;
    std::string out;
    // Both the stat and the open must succeed; the size from zip_stat sizes the output before
    // reading.
    if (zip_stat(z, name.c_str(), 0, &st) == 0 && (f = zip_fopen(z, name.c_str(), 0))) {
        out.resize(st.size);
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        // zip_discard closes the read-only archive without writing anything.
        zip_discard(z);
        return out;
    }
    zip_discard(z);
    throw std::runtime_error("no part " + name);
}

// The text of the w:t elements of a part, in order (runs may be split anywhere).
inline std::string visibleText(const std::string& xml) {
    std::string out;
    size_t at = 0;
    while ((at = xml.find("<w:t", at)) != std::string::npos) {
        // Only <w:t> and <w:t with attributes count; tags such as <w:tab/> or <w:tbl share the
        // prefix and are skipped by their fifth character.
        const char next = xml[at + 4];
        if (next != '>' && next != ' ') {
            at += 4;
            continue;
        }
        const size_t open = xml.find('>', at);
        // A self-closing <w:t/> holds no text.
        if (xml[open - 1] == '/') {
            at = open;
            continue;
        }
        const size_t close = xml.find("</w:t>", open);
        // The text is copied raw, so entities such as &amp; stay escaped in the result.
        out += xml.substr(open + 1, close - open - 1);
        at = close;
    }
    return out;
}

}  // namespace tarnwick::testing
