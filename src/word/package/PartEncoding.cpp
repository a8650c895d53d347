/*
 * Checks the raw bytes of a parsed XML part against the encoding pugixml reported: UTF-16 units
 * and UTF-32 code points are walked here, and UTF-8 is left to text::isValidUtf8. It also rewrites
 * the declaration's encoding attribute for parts written out as UTF-8.
 */
#include "word/package/PartEncoding.h"

#include <cstdint>

#include "base/Utf.h"
#include "word/EngineError.h"

namespace tarnwick::word {
namespace {

// Reads one unit of width bytes at offset at in either byte order; bytes 0x12 0x34 give 0x1234
// big-endian and 0x3412 little-endian.
uint32_t unitAt(std::string_view b, size_t at, size_t width, bool bigEndian) {
    uint32_t v = 0;
    for (size_t k = 0; k < width; ++k) {
        auto byte = static_cast<unsigned char>(b[at + (bigEndian ? k : width - 1 - k)]);
        v = (v << 8) | byte;
    }
    return v;
}

// Refused: an odd length, a low surrogate without a high one before it, or a high surrogate not
// followed by a low one. A byte order mark is an ordinary unit here.
bool isWellFormedUtf16(std::string_view b, bool bigEndian) {
    if (b.size() % 2 != 0) return false;
    for (size_t i = 0; i < b.size(); i += 2) {
        uint32_t u = unitAt(b, i, 2, bigEndian);
        if (u >= 0xDC00 && u <= 0xDFFF) return false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 2 >= b.size()) return false;
            uint32_t low = unitAt(b, i + 2, 2, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            i += 2;
        }
    }
    return true;
}

bool isWellFormedUtf32(std::string_view b, bool bigEndian) {
    if (b.size() % 4 != 0) return false;
    for (size_t i = 0; i < b.size(); i += 4) {
        uint32_t c = unitAt(b, i, 4, bigEndian);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    }
    return true;
}

}  // namespace

void checkPartEncoding(std::string_view bytes, pugi::xml_encoding found, const std::string& partName) {
    bool good = true;
    const char* name = "UTF-8";
    switch (found) {
        case pugi::encoding_utf16_le:
        case pugi::encoding_utf16_be:
            name = "UTF-16";
            good = isWellFormedUtf16(bytes, found == pugi::encoding_utf16_be);
            break;
        case pugi::encoding_utf32_le:
        case pugi::encoding_utf32_be:
            name = "UTF-32";
            good = isWellFormedUtf32(bytes, found == pugi::encoding_utf32_be);
            break;
        case pugi::encoding_latin1:
            break;  // every byte is a character
        // Plain UTF-8 and any other encoding the parser reports are checked as UTF-8.
        default:
            good = text::isValidUtf8(bytes);
            break;
    }
    if (!good)
        throw EngineError(kErrOpenFailed,
                          "The document is damaged: the part " + partName + " is not well-formed " + name + " text.");
}

void declareUtf8(pugi::xml_document& document) {
    for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_declaration) continue;
        // Only the first declaration is touched, and only an encoding attribute it already has is
        // rewritten.
        if (pugi::xml_attribute encoding = n.attribute("encoding")) encoding.set_value("UTF-8");
        return;
    }
}

}  // namespace tarnwick::word
