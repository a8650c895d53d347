/*
 * Turns a DocxContent description into a Word package on disk. The settings part is always
 * written. Header, footer and custom properties are added only when their fields are non-empty,
 * each with its relationship and, for header and footer, a section reference. docxParts and
 * writeZip from Package then assemble and zip the package. The text helpers escape plain text and
 * wrap it as one-run paragraphs, and visibleText works the other way, joining w:t contents found
 * by plain string search.
 */
#include "support/DocxContent.h"

#include "support/Package.h"

namespace tarnwick::testing {

// Escapes only &, < and >; every other character, quotes included, is copied as it is.
std::string xmlEscape(const std::string& s) {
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

std::string paragraphXml(const std::string& text) {
    // xml:space="preserve" keeps leading and trailing spaces of the text in the run.
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + xmlEscape(text) + "</w:t></w:r></w:p>";
}

std::string paragraphsXml(const std::string& lines) {
    std::string body;
    size_t start = 0;
    for (;;) {
        const size_t end = lines.find('\n', start);
        // When no '\n' is left, substr up to npos takes the rest. For example, "a\n\nb" gives
        // three paragraphs with an empty middle one, "" gives one empty paragraph, and a trailing
        // newline adds an empty last paragraph.
        body += paragraphXml(lines.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return body;
        start = end + 1;
    }
}

namespace {

std::string storyPart(const char* element, const std::string& text) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><") + element + " " +
           kWordNamespaces + ">" + paragraphXml(text) + "</" + element + ">";
}

}  // namespace

void writeDocx(const std::filesystem::path& file, const DocxContent& content) {
    DocxSkeleton s;
    // The settings relationship is always added, so the main part always gets a .rels part from
    // docxParts.
    s.documentRelationships = relationshipXml({"rIdS", "settings", "settings.xml"});
    s.parts.emplace_back(
        "word/settings.xml",
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:settings ") + kWordNamespaces +
            ">" + (content.formsProtected ? "<w:documentProtection w:edit=\"forms\" w:enforcement=\"1\"/>" : "") +
            content.settings + "</w:settings>");
    // Header and footer references are collected here in that order, and the whole element is
    // appended after the body, as the last child of w:body.
    std::string sectPr = "<w:sectPr>";
    if (!content.header.empty()) {
        s.documentRelationships += relationshipXml({"rIdH", "header", "header1.xml"});
        sectPr += "<w:headerReference w:type=\"default\" r:id=\"rIdH\"/>";
        s.parts.emplace_back("word/header1.xml", storyPart("w:hdr", content.header));
    }
    if (!content.footer.empty()) {
        s.documentRelationships += relationshipXml({"rIdF", "footer", "footer1.xml"});
        sectPr += "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/>";
        s.parts.emplace_back("word/footer1.xml", storyPart("w:ftr", content.footer));
    }
    sectPr += "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    if (!content.customProperties.empty()) {
        // Assigned, not appended: this is the only package-level relationship written here besides
        // the main document's, which docxParts adds itself.
        s.packageRelationships = relationshipXml({"rId9", "custom-properties", "docProps/custom.xml"});
        std::string custom =
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
            "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/custom-properties\" "
            "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">";
        // Property ids start at 2 and rise by one in the given order, so three properties get pids
        // 2, 3 and 4.
        int pid = 2;
        for (const auto& p : content.customProperties) {
            custom += "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid++) +
                      "\" name=\"" + xmlEscape(p.name) + "\"><vt:" + p.type + ">" + xmlEscape(p.value) +
                      "</vt:" + p.type + "></property>";
        }
        s.parts.emplace_back("docProps/custom.xml", custom + "</Properties>");
    }
    // Overrides are derived from the part names once all parts are in; contentTypeOverride returns
    // an empty string for names it does not know, so they add nothing.
    for (const auto& [name, xml] : s.parts) s.contentTypes += contentTypeOverride(name);
    s.body = content.bodyXml;
    // A non-empty bodyXml wins, and the paragraphs are used only when it is empty.
    if (s.body.empty())
        for (const auto& p : content.paragraphs) s.body += paragraphXml(p);
    s.body += sectPr;
    writeZip(file, docxParts(s));
}

std::string visibleText(const std::string& xml) {
    std::string out;
    size_t at = 0;
    while ((at = xml.find("<w:t", at)) != std::string::npos) {
        // The character after "<w:t" must be '>' or ' ', so longer names that start the same way,
        // such as w:tab or w:tbl, are skipped.
        const char next = xml[at + 4];
        if (next != '>' && next != ' ') {
            at += 4;
            continue;
        }
        const size_t open = xml.find('>', at);
        // A self-closing <w:t/> holds no text, so the search goes on from its '>'.
        if (xml[open - 1] == '/') {
            at = open;
            continue;
        }
        const size_t close = xml.find("</w:t>", open);
        // The text is copied raw, with entities left undecoded: "a &amp; b" stays as it is.
        out += xml.substr(open + 1, close - open - 1);
        at = close;
    }
    return out;
}

}  // namespace tarnwick::testing
