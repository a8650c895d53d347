/*
 * Test helpers that build a minimal WordprocessingML package from inline body XML, zip it, write
 * and read files, and take zips apart again. docxParts and documentXml make the ordered part list,
 * zipOf packs it in that order, and partsOf and bodyOf reverse the trip so a test can inspect what
 * a document serialised. TempDir owns a fresh folder and deletes it with its contents.
 */
#include "WordTestSupport.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "word/package/Package.h"
#include "word/package/Zip.h"

namespace tarnwick::word::test {

// mkdtemp rewrites the trailing XXXXXX in place and creates the folder, so the template is copied
// into a writable NUL-terminated buffer and the path is read back from it.
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tw-word-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    mPath = buf.data();
}

// Owner permissions are restored on the folder itself so a test that removed them still gets its
// tree deleted; both calls report through ec rather than throwing from the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(mPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(mPath, ec);
}

// Entries keep the order of parts, each with the same fixed modification date.
std::string zipOf(const Parts& parts) {
    ZipWriter w;
    for (const auto& [name, content] : parts) {
        ZipEntry like;
        like.name = name;
        like.modDate = 0x21;
        w.addDeflated(like, content, 6);
    }
    return w.finish("");
}

// kNs declares the mc prefix that mc:Ignorable needs; the body XML goes in unescaped.
std::string documentXml(const std::string& bodyXml) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document ") + kNs +
           " mc:Ignorable=\"w14\"><w:body>" + bodyXml + "</w:body></w:document>";
}

Parts docxParts(const std::string& bodyXml, const std::string& documentRels, const Parts& extra,
                const std::string& extraContentTypes) {
    Parts parts;
    parts.emplace_back(
        "[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>" +
            extraContentTypes + "</Types>");
    parts.emplace_back("_rels/.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"word/document.xml\"/></Relationships>");
    parts.emplace_back("word/document.xml", documentXml(bodyXml));
    // The document relationships part is added only when relationships are given; extra parts
    // follow unchanged.
    if (!documentRels.empty())
        parts.emplace_back("word/_rels/document.xml.rels",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                               documentRels + "</Relationships>");
    for (const auto& p : extra) parts.push_back(p);
    return parts;
}

void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

// Entries keep archive order, so index 2 of a docxParts package is word/document.xml; each is
// inflated with Package::kMaxPartSize as its limit.
Parts partsOf(const std::string& zipBytes) {
    ZipArchive zip(zipBytes);
    Parts parts;
    for (size_t i = 0; i < zip.entries().size(); ++i)
        parts.emplace_back(zip.entries()[i].name, zip.inflate(i, Package::kMaxPartSize));
    return parts;
}

// 8 is the length of "<w:body>", and the last closing tag ends the result: for
// "<w:body><w:p/></w:body>", a is 0, b is 14 and the result is "<w:p/>"; empty when either tag is
// missing.
std::string bodyOf(const std::string& xml) {
    size_t a = xml.find("<w:body>");
    size_t b = xml.rfind("</w:body>");
    if (a == std::string::npos || b == std::string::npos) return "";
    return xml.substr(a + 8, b - a - 8);
}

}  // namespace tarnwick::word::test
