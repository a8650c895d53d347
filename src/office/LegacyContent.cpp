/*
 * Decides whether a file's bytes match the format its extension names. contentOf sniffs the
 * leading bytes, in a fixed order, into a Kind plus a label for the user. fits checks that Kind
 * against the extension: .doc and .dot need a compound file that holds a Word stream, .rtf needs
 * RTF, and .odt needs OpenDocument text. Any other extension, and any file too damaged to judge,
 * passes. legacyContentMismatch turns a failure into a sentence, and always refuses an empty file.
 */
#include "office/LegacyContent.h"

#include <algorithm>

#include "word/package/Zip.h"

namespace tarnwick::office {
namespace {

enum class Kind {
    Empty,
    Compound,  // a compound file (OLE2) that may hold a Word document
    OtherCompound,
    Rtf,
    OpenDocumentText,
    OtherZip,
    Unreadable,  // damaged beyond telling: LibreOffice judges it
    Other,
};

struct Content {
    Kind kind;
    std::string_view name;  // what it is, with its article, when known ("a plain text")
};

constexpr std::string_view kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view kZipMagic("PK\x03\x04", 4);
constexpr std::string_view kOdtType = "application/vnd.oasis.opendocument.text";

// A stream name as a compound file's directory stores it (UTF-16LE).
bool holdsStream(std::string_view bytes, std::string_view name) {
    // Each character is followed by a zero byte. The whole file is searched, not just its
    // directory, so the name found anywhere counts.
    std::string wide;
    for (char c : name) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return bytes.find(wide) != std::string_view::npos;
}

Content compoundContent(std::string_view bytes) {
    // Word 6 to 2003 keep their text in the stream WordDocument. The others
    // are named by their own main stream; a compound file whose directory is
    // damaged or cut off names nothing and is left to LibreOffice.
    if (holdsStream(bytes, "WordDocument")) return {Kind::Compound, "a Word 97-2003"};
    if (holdsStream(bytes, "EncryptedPackage")) return {Kind::OtherCompound, "an encrypted Word (.docx)"};
    if (holdsStream(bytes, "Workbook") || holdsStream(bytes, "Book")) return {Kind::OtherCompound, "an Excel 97-2003"};
    if (holdsStream(bytes, "PowerPoint Document")) return {Kind::OtherCompound, "a PowerPoint 97-2003"};
    if (holdsStream(bytes, "MatOST")) return {Kind::OtherCompound, "a Works"};
    // A compound file that names none of these streams stays Compound, so a .doc with a damaged
    // directory passes on to LibreOffice.
    return {Kind::Compound, "a compound (Office 97-2003)"};
}

Content zipContent(std::string_view bytes) {
    // If reading the archive throws any std::exception, the result is Unreadable, which fits every
    // extension.
    try {
        const word::ZipArchive zip{std::string(bytes)};
        const auto& entries = zip.entries();
        auto find = [&](std::string_view name) {
            return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
        };
        if (const auto mimetype = find("mimetype"); mimetype != entries.end()) {
            const std::string type = zip.inflate(static_cast<size_t>(mimetype - entries.begin()), 256);
            if (type == kOdtType) return {Kind::OpenDocumentText, "an OpenDocument text"};
            if (type.starts_with("application/vnd.oasis.opendocument."))
                return {Kind::OtherZip, "another OpenDocument"};
        }
        if (find("[Content_Types].xml") != entries.end()) return {Kind::OtherZip, "a Word (.docx)"};
        // Early OpenDocument writers left the mimetype out.
        if (find("content.xml") != entries.end()) return {Kind::OpenDocumentText, "an OpenDocument text"};
        return {Kind::OtherZip, "a zip archive"};
    } catch (const std::exception&) {
        return {Kind::Unreadable, {}};
    }
}

bool isPlainText(std::string_view bytes) {
    // Only the first 4096 bytes are checked. Every byte from 0x20 up counts as text, so UTF-8
    // passes, but NUL and other control bytes fail it, and so does UTF-16 text.
    const std::string_view head = bytes.substr(0, 4096);
    return std::all_of(head.begin(), head.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    });
}

std::string_view trimmedStart(std::string_view bytes) {
    // A UTF-8 byte order mark and leading whitespace are dropped, so an RTF or markup file that
    // starts with them is still recognised.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    while (!bytes.empty() &&
           (bytes.front() == ' ' || bytes.front() == '\t' || bytes.front() == '\r' || bytes.front() == '\n'))
        bytes.remove_prefix(1);
    return bytes;
}

Content contentOf(std::string_view bytes) {
    if (bytes.empty()) return {Kind::Empty, {}};
    if (bytes.starts_with(kCompoundMagic)) return compoundContent(bytes);
    if (bytes.starts_with(kZipMagic)) return zipContent(bytes);
    // RTF and markup are matched on the trimmed text, while the binary signatures below are
    // matched on the raw bytes.
    const std::string_view text = trimmedStart(bytes);
    if (text.starts_with("{\\rtf")) return {Kind::Rtf, "a Rich Text (RTF)"};
    if (bytes.starts_with("%PDF")) return {Kind::Other, "a PDF"};
    if (bytes.starts_with("\xFFWPC")) return {Kind::Other, "a WordPerfect"};
    if (bytes.starts_with(std::string_view("\x31\xBE\x00\x00", 4)) ||
        bytes.starts_with(std::string_view("\x32\xBE\x00\x00", 4)))
        return {Kind::Other, "a Write or Word for DOS"};
    if (bytes.starts_with("\xDB\xA5")) return {Kind::Other, "a Word 2"};
    if (text.starts_with("<")) {
        const std::string_view head = text.substr(0, 4096);
        if (head.find("wordDocument") != std::string_view::npos) return {Kind::Other, "a Word 2003 XML"};
        if (head.find("<html") != std::string_view::npos || head.find("<HTML") != std::string_view::npos ||
            head.find("<!DOCTYPE html") != std::string_view::npos)
            return {Kind::Other, "an HTML"};
        return {Kind::Other, "an XML"};
    }
    if (isPlainText(bytes)) return {Kind::Other, "a plain text"};
    // A binary file that matches nothing has no label, so the caller falls back to the format the
    // name calls for.
    return {Kind::Other, {}};
}

// The format a name calls for, in the user's words.
std::string_view formatName(std::string_view extension) {
    if (extension == ".doc") return "Word 97-2003";
    if (extension == ".dot") return "Word 97-2003 template";
    if (extension == ".rtf") return "Rich Text (RTF)";
    if (extension == ".odt") return "OpenDocument text";
    return "readable";
}

bool fits(Kind kind, std::string_view extension) {
    // Unreadable leaves the judgement to LibreOffice, whatever the extension.
    if (kind == Kind::Unreadable) return true;
    if (extension == ".doc" || extension == ".dot") return kind == Kind::Compound;
    if (extension == ".rtf") return kind == Kind::Rtf;
    if (extension == ".odt") return kind == Kind::OpenDocumentText;
    // The formats that are only searched: LibreOffice tells them apart.
    return true;
}

}  // namespace

std::optional<std::string> legacyContentMismatch(std::string_view bytes, const LegacyFormat& format) {
    const Content content = contentOf(bytes);
    // An empty file is refused before fits, for every extension.
    if (content.kind == Kind::Empty) return "The file is empty (0 bytes); it holds no document";
    if (fits(content.kind, format.extension)) return std::nullopt;
    const std::string named(format.extension);
    // Example: a plain text named .doc gives "The file is a plain text document named .doc". With
    // no label it gives "The file is not a Word 97-2003 document, though it is named .doc".
    if (!content.name.empty()) return "The file is " + std::string(content.name) + " document named " + named;
    return "The file is not a " + std::string(formatName(format.extension)) + " document, though it is named " + named;
}

}  // namespace tarnwick::office
