#pragma once
// Word packages built from inline XML, written with libzip rather than our
// own zip writer so the reader is never tested only on its own output; and
// parts read back from saved packages the same way.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::testing {

// Entries of a package: name and bytes, in zip order.
using Parts = std::vector<std::pair<std::string, std::string>>;

enum class Compression { Deflated, Stored };

// The zip of the parts, in order; entry times are fixed, so equal parts give equal bytes.
std::string zipOf(const Parts& parts, Compression compression = Compression::Deflated);
void writeZip(const std::filesystem::path& file, const Parts& parts);
// The parts of a zip, inflated, in entry order; throws when it is no zip.
Parts partsOf(const std::string& zipBytes);
// One part of a package on disk; throws when the file is no zip or lacks the part.
std::string readPart(const std::filesystem::path& file, const std::string& name);

// The namespace declarations the tests' XML uses.
extern const char* const kWordNamespaces;

// The main part's root element around a body, without a declaration.
std::string documentElement(const std::string& bodyXml);
// The whole main part around a body, declaration included.
std::string documentXml(const std::string& bodyXml);
// The inner XML of w:body in a main part; empty when it has none.
std::string bodyOf(const std::string& documentXml);

struct Relationship {
    std::string id;
    std::string type;  // a full URI, or the last segment of an officeDocument type ("header", "hyperlink" ...)
    std::string target;
    bool external = false;
};

std::string relationshipXml(const Relationship& r);
// A whole relationships part around Relationship elements.
std::string relationshipsPart(const std::string& relationshipElements);
std::string relationshipsPart(const std::vector<Relationship>& relationships);
// The Override element for a part of a kind Word knows by its name (headers,
// footers, settings, properties); empty for others.
std::string contentTypeOverride(const std::string& partName);

// The standard package around a main part.
struct DocxSkeleton {
    std::string body;                   // the inside of w:body
    std::string documentRelationships;  // Relationship elements of the main part; empty: no .rels part
    std::string packageRelationships;   // Relationship elements beside the main document's
    std::string contentTypes;           // further Default and Override elements
    Parts parts;                        // further parts, after the skeleton's
};

Parts docxParts(const DocxSkeleton& skeleton);
// The common short form: a body, and optionally the main part's relationships,
// further parts and their content types.
Parts docxParts(const std::string& bodyXml, const std::string& documentRelationships = "", const Parts& extra = {},
                const std::string& extraContentTypes = "");

}  // namespace tarnwick::testing
