/*
 * Builds and reads zip packages through libzip, and composes the XML of a minimal Word package.
 * addParts is the shared writer: each part becomes one entry with a fixed modification time and
 * the chosen compression. zipOf writes into memory and writeZip onto disk. partsOf and readPart
 * read entries back through readEntry. The string builders (documentElement, relationshipXml,
 * relationshipsPart, contentTypeOverride) feed docxParts. It lays out content types, package
 * relationships, the main part, the main part's relationships and the extra parts, in that order.
 */
#include "support/Package.h"

#include <zip.h>

#include <memory>
#include <stdexcept>

namespace tarnwick::testing {

namespace {

// 1 January 2000, UTC: fixed, so equal parts zip to equal bytes.
constexpr time_t kEntryTime = 946684800;

// unique_ptr deleter that closes an archive without writing anything; used only for read-only
// handles.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

void addParts(zip_t* z, const Parts& parts, Compression compression) {
    for (const auto& [name, content] : parts) {
        // freep 0: libzip reads the part's bytes without taking ownership. The bytes are read
        // again at zip_close, so parts must outlive it, which holds because every caller closes
        // before returning.
        zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
        if (!src) throw std::runtime_error("zip_source_buffer failed");
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry rather than fail, so
        // among duplicate names in parts the last bytes win.
        zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // When adding fails, the archive has not taken the source, so it is freed here.
            zip_source_free(src);
            throw std::runtime_error("zip_file_add failed: " + name);
        }
        const auto at = static_cast<zip_uint64_t>(index);
        // A failure here throws after the entry was added, and the caller discards the whole
        // archive.
        if (zip_file_set_mtime(z, at, kEntryTime, 0) != 0 ||
            zip_set_file_compression(z, at, compression == Compression::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            throw std::runtime_error("zip entry settings failed: " + name);
    }
}

// Reads a whole entry; libzip checks its CRC at the end.
std::string readEntry(zip_t* z, zip_uint64_t index) {
    // The size comes from stat first, so exactly that many bytes are requested and anything
    // shorter is treated as a failure.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, index, 0, &st) != 0) throw std::runtime_error("zip_stat_index failed");
    zip_file_t* f = zip_fopen_index(z, index, 0);
    if (!f) throw std::runtime_error(std::string("cannot open entry ") + st.name);
    std::string out(st.size, '\0');
    zip_int64_t got = zip_fread(f, out.data(), st.size);
    zip_fclose(f);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
        throw std::runtime_error(std::string("cannot read entry ") + st.name);
    return out;
}

}  // namespace

std::string zipOf(const Parts& parts, Compression compression) {
    zip_error_t error;
    zip_error_init(&error);
    // Starts from an empty, growable memory source. ZIP_TRUNCATE then opens it as a new, empty
    // archive.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error("zip_source_buffer_create failed");
    zip_t* z = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!z) {
        zip_source_free(buffer);
        throw std::runtime_error("zip_open_from_source failed");
    }
    // The buffer outlives the archive: the written bytes are read from it after closing.
    zip_source_keep(buffer);
    // Owns the extra reference from zip_source_keep, so the buffer is freed on every exit from
    // here on, including throws.
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> keep(buffer, zip_source_free);
    try {
        addParts(z, parts, compression);
    } catch (...) {
        // Discarding drops only the archive's reference; the buffer is still released by keep.
        zip_discard(z);
        throw;
    }
    // On success zip_close writes the archive into buffer and frees z. On failure z is still open,
    // so it is discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("zip_close failed");
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // After the close, stat gives the size of the whole written archive, and open positions
    // reading at its start.
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        throw std::runtime_error("cannot read the zip back");
    std::string out(st.size, '\0');
    zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
    zip_source_close(buffer);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) throw std::runtime_error("cannot read the zip back");
    return out;
}

void writeZip(const std::filesystem::path& file, const Parts& parts) {
    int error = 0;
    // ZIP_TRUNCATE empties any existing archive of that name. libzip writes the file only in
    // zip_close.
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z) throw std::runtime_error("zip_open failed: " + file.string());
    try {
        // Files on disk are always deflated, whatever zipOf's callers choose.
        addParts(z, parts, Compression::Deflated);
    } catch (...) {
        zip_discard(z);
        throw;
    }
    if (zip_close(z) != 0) {
        zip_discard(z);
        throw std::runtime_error("zip_close failed: " + file.string());
    }
}

Parts partsOf(const std::string& zipBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads zipBytes in place (freep 0), which works because the archive is closed
    // before this function returns.
    zip_source_t* src = zip_source_buffer_create(zipBytes.data(), zipBytes.size(), 0, &error);
    if (!src) throw std::runtime_error("zip_source_buffer_create failed");
    // ZIP_CHECKCONS asks libzip for its stricter consistency checks when opening. On success the
    // archive owns src, and the ZipHandle releases both.
    ZipHandle z(zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!z) {
        // A failed open leaves the source with the caller, so it is freed here.
        zip_source_free(src);
        throw std::runtime_error("not a zip");
    }
    Parts parts;
    zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // Entries are read by index, which is the order they have in the zip.
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto at = static_cast<zip_uint64_t>(i);
        parts.emplace_back(zip_get_name(z.get(), at, 0), readEntry(z.get(), at));
    }
    return parts;
}

std::string readPart(const std::filesystem::path& file, const std::string& name) {
    int error = 0;
    ZipHandle z(zip_open(file.c_str(), ZIP_RDONLY, &error));
    if (!z) throw std::runtime_error("not a zip: " + file.string());
    // Flags 0: the name must match exactly, case included.
    zip_int64_t index = zip_name_locate(z.get(), name.c_str(), 0);
    if (index < 0) throw std::runtime_error("no part " + name);
    return readEntry(z.get(), static_cast<zip_uint64_t>(index));
}

const char* const kWordNamespaces =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
    R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

namespace {
const std::string kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
const std::string kRelationshipTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
}  // namespace

std::string documentElement(const std::string& bodyXml) {
    // Same namespaces as the other test XML, plus an mc:Ignorable attribute on the root.
    return std::string("<w:document ") + kWordNamespaces + R"( mc:Ignorable="w14"><w:body>)" + bodyXml +
           "</w:body></w:document>";
}

// The line break after the declaration is what Word writes; saving must keep it.
std::string documentXml(const std::string& bodyXml) {
    return kDeclaration + "\r\n" + documentElement(bodyXml);
}

std::string bodyOf(const std::string& xml) {
    // Takes the first "<w:body>" and the last "</w:body>"; 8 is the length of "<w:body>". For
    // example, "<w:body><w:p/></w:body>" gives "<w:p/>". A <w:body/> or a w:body with attributes
    // is not matched, so the result is empty.
    size_t a = xml.find("<w:body>");
    size_t b = xml.rfind("</w:body>");
    if (a == std::string::npos || b == std::string::npos) return "";
    return xml.substr(a + 8, b - a - 8);
}

std::string relationshipXml(const Relationship& r) {
    // A type without "://" is a short name: "header" becomes kRelationshipTypes + "header". A full
    // URI is kept as it is.
    const std::string type = r.type.find("://") != std::string::npos ? r.type : kRelationshipTypes + r.type;
    return R"(<Relationship Id=")" + r.id + R"(" Type=")" + type + R"(" Target=")" + r.target + "\"" +
           (r.external ? R"( TargetMode="External")" : "") + "/>";
}

std::string relationshipsPart(const std::string& relationshipElements) {
    // Wraps relationship elements that are already built; the vector overload below builds them
    // first.
    return kDeclaration + "\r\n" +
           R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)" +
           relationshipElements + "</Relationships>";
}

std::string relationshipsPart(const std::vector<Relationship>& relationships) {
    std::string elements;
    for (const auto& r : relationships) elements += relationshipXml(r);
    return relationshipsPart(elements);
}

std::string contentTypeOverride(const std::string& name) {
    const std::string o = "application/vnd.openxmlformats-officedocument.";
    std::string type;
    // rfind(prefix, 0) == 0 is a prefix test, so "word/header1.xml" and "word/header2.xml" both
    // get the header type.
    if (name.rfind("word/header", 0) == 0)
        type = o + "wordprocessingml.header+xml";
    else if (name.rfind("word/footer", 0) == 0)
        type = o + "wordprocessingml.footer+xml";
    else if (name == "word/settings.xml")
        type = o + "wordprocessingml.settings+xml";
    else if (name == "docProps/core.xml")
        type = "application/vnd.openxmlformats-package.core-properties+xml";
    else if (name == "docProps/app.xml")
        type = o + "extended-properties+xml";
    else if (name == "docProps/custom.xml")
        type = o + "custom-properties+xml";
    // Unknown names give an empty string, so callers can append the result for every part without
    // checking it.
    if (type.empty()) return "";
    return R"(<Override PartName="/)" + name + R"(" ContentType=")" + type + R"("/>)";
}

Parts docxParts(const DocxSkeleton& s) {
    Parts parts;
    // Only rels and xml defaults and the main part's override are written here; any other part
    // needs its overrides in contentTypes.
    parts.emplace_back(
        "[Content_Types].xml",
        kDeclaration + "\r\n" + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)" +
            R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)" +
            R"(<Default Extension="xml" ContentType="application/xml"/>)" +
            R"(<Override PartName="/word/document.xml" )" +
            R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)" +
            s.contentTypes + "</Types>");
    parts.emplace_back(
        "_rels/.rels",
        relationshipsPart(relationshipXml({"rId1", "officeDocument", "word/document.xml"}) + s.packageRelationships));
    parts.emplace_back("word/document.xml", documentXml(s.body));
    // Without document relationships, no word/_rels/document.xml.rels part is written at all.
    if (!s.documentRelationships.empty())
        parts.emplace_back("word/_rels/document.xml.rels", relationshipsPart(s.documentRelationships));
    parts.insert(parts.end(), s.parts.begin(), s.parts.end());
    return parts;
}

Parts docxParts(const std::string& bodyXml, const std::string& documentRelationships, const Parts& extra,
                const std::string& extraContentTypes) {
    // The aggregate follows the field order body, documentRelationships, packageRelationships
    // (empty here), contentTypes, parts.
    return docxParts(DocxSkeleton{bodyXml, documentRelationships, "", extraContentTypes, extra});
}

}  // namespace tarnwick::testing
