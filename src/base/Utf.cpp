#include "base/Utf.h"

#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tarnwick::text {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; the undefined five map to their C1 codes.
constexpr std::array<char16_t, 32> kCp1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ICU counts in int32_t; longer texts go through in pieces cut where no sequence is split.
constexpr size_t kPiece = size_t{1} << 28;

void appendFromUtf8(std::u16string& out, std::string_view utf8) {
    // A UTF-8 byte never yields more than one UTF-16 unit, so the input size bounds the output.
    const size_t start = out.size();
    out.resize(start + utf8.size());
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data() + start), static_cast<int32_t>(utf8.size()), &length,
                         utf8.data(), static_cast<int32_t>(utf8.size()), kReplacement, nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("UTF-8 conversion failed: ") + u_errorName(status));
    out.resize(start + static_cast<size_t>(length));
}

void appendToUtf8(std::string& out, std::u16string_view utf16) {
    // Text is mostly ASCII: its leading ASCII units are copied as they are.
    size_t ascii = 0;
    while (ascii < utf16.size() && utf16[ascii] < 0x80) ++ascii;
    if (ascii > 0) {
        const size_t at = out.size();
        out.resize(at + ascii);
        for (size_t i = 0; i < ascii; ++i) out[at + i] = static_cast<char>(utf16[i]);
        utf16.remove_prefix(ascii);
        if (utf16.empty()) return;
    }
    // Three bytes per UTF-16 unit at most: a surrogate pair's four bytes stand for two units.
    const size_t start = out.size();
    out.resize(start + utf16.size() * 3);
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data() + start, static_cast<int32_t>(utf16.size() * 3), &length,
                       reinterpret_cast<const UChar*>(utf16.data()), static_cast<int32_t>(utf16.size()), kReplacement,
                       nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error(std::string("UTF-16 conversion failed: ") + u_errorName(status));
    out.resize(start + static_cast<size_t>(length));
}

// A cut before a lead byte that is at most three trail bytes back; a trail byte further
// from any lead byte than that stands alone, so cutting before it splits nothing.
size_t utf8Cut(std::string_view s, size_t at) {
    for (size_t back = 0; back <= 3 && back < at; ++back)
        if (!U8_IS_TRAIL(static_cast<uint8_t>(s[at - back]))) return at - back;
    return at;
}

}  // namespace

std::u16string fromUtf8(std::string_view utf8) {
    std::u16string out;
    while (utf8.size() > kPiece) {
        const size_t cut = utf8Cut(utf8, kPiece);
        appendFromUtf8(out, utf8.substr(0, cut));
        utf8.remove_prefix(cut);
    }
    appendFromUtf8(out, utf8);
    return out;
}

std::string toUtf8(std::u16string_view s) {
    std::string out;
    appendAsUtf8(out, s);
    return out;
}

void appendAsUtf8(std::string& out, std::u16string_view s) {
    while (s.size() > kPiece) {
        const size_t cut = U16_IS_LEAD(s[kPiece - 1]) ? kPiece - 1 : kPiece;
        appendToUtf8(out, s.substr(0, cut));
        s.remove_prefix(cut);
    }
    appendToUtf8(out, s);
}

size_t utf16Length(std::string_view utf8) {
    // Every sequence has one lead byte; one of four bytes stands for a surrogate pair.
    size_t units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<uint8_t>(c);
        units += static_cast<size_t>(!U8_IS_TRAIL(b)) + static_cast<size_t>(b >= 0xF0);
    }
    return units;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int64_t>(bytes.size());
    int64_t i = 0;
    while (i < length) {
        // Markup is nearly all ASCII: eight bytes at a time while none has its high bit set.
        while (length - i >= 8) {
            uint64_t block;
            std::memcpy(&block, s + i, 8);
            if (block & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i == length) break;
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t c) {
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<size_t>(length));
}

size_t decodeUtf8(std::string_view bytes, char32_t& c) {
    // No sequence is longer than four bytes, which also keeps ICU's int32_t counts in range.
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(std::min<size_t>(bytes.size(), U8_MAX_LENGTH));
    int32_t i = 0;
    UChar32 code = 0;
    if (length == 0) return 0;
    U8_NEXT(s, i, length, code);
    if (code < 0) return 0;
    c = static_cast<char32_t>(code);
    return static_cast<size_t>(i);
}

std::u16string fromCp1252(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::optional<std::string> toCp1252(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        bool found = false;
        for (size_t k = 0; k < kCp1252High.size(); ++k) {
            if (kCp1252High[k] == c) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found) return std::nullopt;
    }
    return out;
}

std::u16string fromUtf8OrCp1252(std::string_view bytes) {
    return isValidUtf8(bytes) ? fromUtf8(bytes) : fromCp1252(bytes);
}

}  // namespace tarnwick::text
