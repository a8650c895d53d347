/*
 * Converts file-name bytes to UTF-16 text and back without loss. Each byte the UTF-8 decoder
 * rejects is escaped as the single unit U+DC00 + byte. toPath and fromPath apply this conversion
 * to the native byte string of std::filesystem::path.
 */
#include "run/NativePath.h"

#include <unicode/utf16.h>

#include <cstdint>

#include "base/Utf.h"

namespace tarnwick {
namespace {

constexpr char16_t kEscapeBase = 0xDC00;  // byte b (0x80..0xFF) <-> U+DC00 + b

}  // namespace

std::u16string nativeBytesToText(std::string_view bytes) {
    std::u16string out;
    // Each byte gives at most one unit (a four-byte sequence gives two), so the byte count bounds
    // the result.
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = 0;
        const size_t length = text::decodeUtf8(bytes, c);
        // Nothing was decoded, so only the first byte is escaped (0xE9 becomes U+DCE9) and
        // decoding restarts at the next byte.
        if (length == 0) {
            out.push_back(static_cast<char16_t>(kEscapeBase + static_cast<uint8_t>(bytes[0])));
            bytes.remove_prefix(1);
            continue;
        }
        char16_t units[U16_MAX_LENGTH];
        int32_t count = 0;
        U16_APPEND_UNSAFE(units, count, c);
        out.append(units, static_cast<size_t>(count));
        bytes.remove_prefix(length);
    }
    return out;
}

std::string textToNativeBytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        // Checked before the surrogate test, since escapes are lone surrogates; U16_NEXT has
        // already joined valid pairs into one code point.
        if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(c - kEscapeBase));
        } else if (U_IS_SURROGATE(c)) {
            text::appendUtf8(out, 0xFFFD);  // a lone surrogate that stands for no byte
        } else {
            text::appendUtf8(out, static_cast<char32_t>(c));
        }
    }
    return out;
}

std::filesystem::path toPath(const std::u16string& vPath) {
    return std::filesystem::path(textToNativeBytes(vPath));
}

std::u16string fromPath(const std::filesystem::path& path) {
    return nativeBytesToText(path.native());
}

}  // namespace tarnwick
