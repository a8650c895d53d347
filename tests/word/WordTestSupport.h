#pragma once
// Small packages built from inline XML, temporary folders, and reading parts back.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "word/Document.h"

namespace tarnwick::word::test {

constexpr const char* kNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
    "xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\" "
    "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
    "xmlns:v=\"urn:schemas-microsoft-com:vml\"";

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return mPath; }
    std::filesystem::path operator/(const std::string& name) const { return mPath / name; }

private:
    std::filesystem::path mPath;
};

using Parts = std::vector<std::pair<std::string, std::string>>;

// A zip of the parts, in order.
std::string zipOf(const Parts& parts);
// A minimal package around a body (and optional extra parts and document relationships).
Parts docxParts(const std::string& bodyXml, const std::string& documentRels = "", const Parts& extra = {},
                const std::string& extraContentTypes = "");
std::string documentXml(const std::string& bodyXml);
// Writes bytes to a file.
void writeFile(const std::filesystem::path& p, const std::string& bytes);
std::string readFile(const std::filesystem::path& p);
// The inflated parts of a zip, in entry order.
Parts partsOf(const std::string& zipBytes);
// The inner XML of w:body in a document part.
std::string bodyOf(const std::string& documentXml);

}  // namespace tarnwick::word::test
