// Parts in UTF-16 (legal in a package) and parts whose bytes are not
// well-formed in their encoding.
#include <gtest/gtest.h>

#include "base/Utf.h"
#include "support/Package.h"
#include "support/TempFolder.h"
#include "word/Document.h"
#include "word/EngineError.h"

namespace tarnwick::word::test {
namespace {

using testing::documentXml;
using testing::docxParts;
using testing::Parts;
using testing::partsOf;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
using testing::zipOf;

// Builds packages whose document part is either re-encoded as UTF-16 or left with bytes that break
// their encoding. utf16le converts UTF-8 to UTF-16 code units and writes each unit low byte first,
// with an optional FF FE byte order mark in front. utf16Document also changes the XML declaration
// to name UTF-16, and withDocument swaps the result in for word/document.xml. The round-trip test
// opens, edits and saves, then checks that the part now carries a UTF-8 declaration. The other
// test requires "not well-formed " plus the encoding name in the error.
std::string utf16le(const std::string& utf8, bool bom = true) {
    std::string out = bom ? "\xFF\xFE" : "";
    for (char16_t c : text::fromUtf8(utf8)) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out;
}

// Only the document part's content is replaced. The other parts from docxParts stay as built, so
// the package is otherwise valid.
std::string withDocument(const std::string& documentPart) {
    Parts parts = docxParts("<w:p/>");
    for (auto& [name, content] : parts)
        if (name == "word/document.xml") content = documentPart;
    return zipOf(parts);
}

// 16 is the length of encoding="UTF-8". If documentXml ever lacks that text, find returns npos and
// replace throws std::out_of_range.
std::string utf16Document(const std::string& body) {
    std::string xml = documentXml(body);
    xml.replace(xml.find("encoding=\"UTF-8\""), 16, "encoding=\"UTF-16\"");
    return utf16le(xml);
}

TEST(PartEncoding, AUtf16PartIsRewrittenAsUtf8AndSaysSo) {
    TempFolder dir;
    // The é is given as UTF-8 bytes in the body and re-encoded by utf16le, so it must read back as
    // U+00E9.
    writeFile(dir / "a.docx", withDocument(utf16Document("<w:p><w:r><w:t>Old text \xC3\xA9</w:t></w:r></w:p>")));
    {
        Document doc(dir / "a.docx", u"", u"");
        EXPECT_EQ(doc.mainStory().text(), u"Old text \u00E9\r");
        doc.mainStory().replace(0, 3, u"New");
        doc.Save();
    }
    std::string saved;
    for (const auto& [name, content] : partsOf(readFile(dir / "a.docx")))
        if (name == "word/document.xml") saved = content;
    // rfind at position 0 is a starts-with test: the saved part must begin with exactly this UTF-8
    // declaration.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << saved;
    Document reopened(dir / "a.docx", u"", u"");
    EXPECT_EQ(reopened.mainStory().text(), u"New text \u00E9\r");
}

// A UTF-16 part whose '@' is replaced by a high surrogate with no low one after it.
std::string loneSurrogateDocument() {
    std::string part = utf16Document("<w:p><w:r><w:t>lone @</w:t></w:r></w:p>");
    // In UTF-16LE '@' is the bytes 40 00. Writing 00 D8 there gives the unit 0xD800, a high
    // surrogate, followed by '<' rather than a low surrogate.
    part.replace(part.find(std::string("@\0", 2)), 2, std::string("\x00\xD8", 2));
    return part;
}

TEST(PartEncoding, TextNotWellFormedInItsEncodingIsDamaged) {
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", documentXml("<w:p><w:r><w:t>a\xFF b</w:t></w:r></w:p>")},
        {"UTF-8", documentXml("<w:p><w:r><w:t>overlong \xC0\xAF</w:t></w:r></w:p>")},
        {"UTF-8", documentXml("<w:p><w:r><w:t>surrogate \xED\xA0\x80</w:t></w:r></w:p>")},
        {"UTF-16", loneSurrogateDocument()},
    };
    // A fresh TempFolder per case, so each failed open starts from its own file.
    for (const auto& [encoding, part] : cases) {
        TempFolder dir;
        writeFile(dir / "a.docx", withDocument(part));
        try {
            Document d(dir / "a.docx", u"", u"");
            ADD_FAILURE() << encoding << " case opened";
        } catch (const EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("not well-formed ") + encoding), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace tarnwick::word::test
