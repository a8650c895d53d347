/*
 * Turns a plain-text file's bytes into a word-processing tree and back. The constructor picks the
 * encoding from a byte-order mark, else from whether the bytes are valid UTF-8, else Windows-1252.
 * It refuses text that would not come back unchanged, and makes one w:p per line with that line's
 * end stored on its properties. write later walks the paragraphs of a tree, rebuilds the text with
 * those line ends and encodes it in the encoding the constructor found, so mEncoding and
 * mDefaultEol carry over from reading to writing.
 */
#include "word/PlainText.h"

#include <cstring>
#include <optional>
#include <vector>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

// Each paragraph's line end rides on its properties, so a split paragraph's copy keeps it.
constexpr const char* kEolAttr = "tarnwick-eol";

// Two bytes make one unit, in the order bigEndian names: little-endian 0x41 0x00 gives hi 0x00, lo
// 0x41, so U+0041. An odd last byte is dropped here; callers refuse such input.
std::u16string decodeUtf16(std::string_view b, bool bigEndian) {
    std::u16string out;
    out.reserve(b.size() / 2);
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
        auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
        out.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return out;
}

// Unpaired surrogates cannot pass through the story's UTF-8 tree unchanged.
bool pairsSurrogates(std::u16string_view s) {
    // A high surrogate directly followed by a low one is taken as a pair and skipped; any other
    // surrogate unit fails. D83D DE00 passes, while a lone DE00 fails.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            ++i;
        else if (s[i] >= 0xD800 && s[i] <= 0xDFFF)
            return false;
    }
    return true;
}

// A text that does not decode cleanly would come back changed on saving
// (bytes turned into U+FFFD); such a document is refused, never rewritten.
[[noreturn]] void refuseIllFormed(const char* encoding) {
    throw EngineError(kErrOpenFailed,
                      std::string("The text document is damaged: it is not well-formed ") + encoding + ".");
}

// Writes each unit as two bytes in the order decodeUtf16 reads them, so the two are inverses.
void appendUtf16(std::string& out, std::u16string_view s, bool bigEndian) {
    for (char16_t c : s) {
        char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xff);
        if (bigEndian) {
            out.push_back(hi);
            out.push_back(lo);
        } else {
            out.push_back(lo);
            out.push_back(hi);
        }
    }
}

}  // namespace

PlainText::PlainText(std::string_view bytes) {
    std::u16string text;
    auto u = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The UTF-8 mark is tested first, then the two UTF-16 marks.
    if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) {
        mEncoding = Encoding::Utf8Bom;
        if (!text::isValidUtf8(bytes.substr(3))) refuseIllFormed("UTF-8");
        text = text::fromUtf8(bytes.substr(3));
    } else if (bytes.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) {
        mEncoding = Encoding::Utf16Le;
        text = decodeUtf16(bytes.substr(2), false);
        // The size includes the two-byte mark, so an odd total means an odd trailing byte that
        // decodeUtf16 dropped.
        if (bytes.size() % 2 || !pairsSurrogates(text)) refuseIllFormed("UTF-16");
    } else if (bytes.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF) {
        mEncoding = Encoding::Utf16Be;
        text = decodeUtf16(bytes.substr(2), true);
        if (bytes.size() % 2 || !pairsSurrogates(text)) refuseIllFormed("UTF-16");
    } else if (text::isValidUtf8(bytes)) {
        mEncoding = Encoding::Utf8;
        text = text::fromUtf8(bytes);
    } else {
        mEncoding = Encoding::Cp1252;
        text = text::fromCp1252(bytes);
    }
    // Checked after decoding, for every encoding.
    if (text.find(u'\0') != std::u16string::npos)
        throw EngineError(kErrOpenFailed, "The document is not a text document: it holds NUL characters.");

    mTree = std::make_unique<pugi::xml_document>();
    pugi::xml_node body = mTree->append_child("w:body");
    body.append_attribute("xmlns:w") = xml::kWordMlUri;
    // The first line end met becomes mDefaultEol, which write gives to paragraphs that carry none.
    bool eolSeen = false;
    size_t a = 0;
    // Every paragraph gets a w:pPr holding its line end, even an empty one; a run is added only
    // for a non-empty line.
    auto addParagraph = [&](std::u16string_view line, const char* eol) {
        pugi::xml_node p = body.append_child("w:p");
        p.append_child("w:pPr").append_attribute(kEolAttr) = eol;
        if (!line.empty()) {
            xml::setPreservedText(p.append_child("w:r").append_child("w:t"), text::toUtf8(line));
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char* eol = nullptr;
        size_t next = i + 1;
        // CR LF counts as one line end, while a lone CR or LF is one of its own. For "a\r\nb\n"
        // this gives "a" with "\r\n" and "b" with "\n", and the default is "\r\n".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            eol = "\r\n";
            next = i + 2;
        } else if (text[i] == u'\r') {
            eol = "\r";
        } else if (text[i] == u'\n') {
            eol = "\n";
        }
        if (!eol) continue;
        if (!eolSeen) {
            mDefaultEol = eol;
            eolSeen = true;
        }
        addParagraph(std::u16string_view(text).substr(a, i - a), eol);
        a = next;
        // Set one short of next, because the loop's ++i then lands on it.
        i = next - 1;
    }
    // Text after the last line end is a last paragraph without one; a file that
    // ends with a line end has no empty paragraph after it.
    if (a < text.size() || !body.first_child()) addParagraph(std::u16string_view(text).substr(a), "");
}

std::string PlainText::write(const pugi::xml_document& tree) const {
    std::u16string text;
    pugi::xml_node body = tree.document_element();
    std::vector<pugi::xml_node> paragraphs;
    // Gathered first so the loop knows which paragraph is the last.
    for (pugi::xml_node p : body.children("w:p")) paragraphs.push_back(p);
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        pugi::xml_node p = paragraphs[i];
        struct Collect : pugi::xml_tree_walker {
            std::u16string* out;
            // Only elements add text: w:t its text, w:tab a tab, w:br a form feed for a page, 0x0E
            // for a column and a vertical tab otherwise, w:noBreakHyphen a hyphen. Anything else
            // is passed over and the walk goes on.
            bool for_each(pugi::xml_node& n) override {
                if (n.type() != pugi::node_element) return true;
                std::string_view name = n.name();
                if (name == "w:t") {
                    *out += text::fromUtf8(n.text().get());
                } else if (name == "w:tab") {
                    out->push_back(u'\t');
                } else if (name == "w:br") {
                    std::string_view type = n.attribute("w:type").value();
                    out->push_back(type == "page" ? u'\f' : type == "column" ? char16_t(0x0E) : u'\v');
                } else if (name == "w:noBreakHyphen") {
                    out->push_back(u'-');
                }
                return true;
            }
        } collect;
        collect.out = &text;
        p.traverse(collect);
        std::string eol = p.child("w:pPr").attribute(kEolAttr).value();
        // Only a paragraph that is not the last gets the default, so "a\nb" reads as "a" with "\n"
        // and "b" with "", and writes back as "a\nb" without a final line end.
        if (eol.empty() && i + 1 < paragraphs.size()) eol = mDefaultEol;
        // Line ends are ASCII, so each byte widens to one unit.
        for (char c : eol) text.push_back(static_cast<char16_t>(c));
    }
    std::string out;
    switch (mEncoding) {
        case Encoding::Utf8Bom:
            out = "\xEF\xBB\xBF";
            // Falls through to append the UTF-8 text after the mark.
            [[fallthrough]];
        case Encoding::Utf8:
            out += text::toUtf8(text);
            break;
        case Encoding::Utf16Le:
            out = "\xFF\xFE";
            appendUtf16(out, text, false);
            break;
        case Encoding::Utf16Be:
            out = "\xFE\xFF";
            appendUtf16(out, text, true);
            break;
        case Encoding::Cp1252: {
            std::optional<std::string> bytes = text::toCp1252(text);
            // When a character has no Windows-1252 byte, nothing is returned and the save fails.
            if (!bytes)
                throw EngineError(
                    kErrSaveFailed,
                    "The text holds characters that the document's encoding (Windows-1252) cannot store.");
            out = std::move(*bytes);
            break;
        }
    }
    return out;
}

}  // namespace tarnwick::word
