/*
 * Carries file names that are not UTF-8 through the JSON report. It detects such a name in the
 * run's UTF-16 path, writes each byte as the character of the same value, and reads that text back
 * into the bytes.
 */
#include "ReportPathBytes.h"

namespace tarnwick::cli {

bool hasNonUtf8Bytes(std::u16string_view path) {
    // How NativePath keeps a byte that is not part of UTF-8: a lone low surrogate.
    for (const char16_t c : path)
        if (c >= 0xDC80 && c <= 0xDCFF) return true;
    return false;
}

std::string bytesAsText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80) {
            text += b;
        } else {
            // A byte of 0x80 or more becomes a two-byte UTF-8 sequence: 0xE9 gives 0xC3 0xA9.
            text += static_cast<char>(0xC0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return text;
}

bool bytesOfEscapedText(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x80) {
            bytes += static_cast<char>(u);
        } else if ((u == 0xC2 || u == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            bytes += static_cast<char>(((u & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace tarnwick::cli
