#pragma once
// Conversions between the encodings the engine meets. Text inside the engine
// and the core is UTF-16 (std::u16string), so positions count as Word counts.
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::text {

// UTF-8 -> UTF-16. Ill-formed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view utf8);
// UTF-16 -> UTF-8. Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);
// The same, appended to out.
void appendAsUtf8(std::string& out, std::u16string_view utf16);
// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view bytes);
// The UTF-16 length of well-formed UTF-8, counted without decoding it (to
// bound a text before it is made).
size_t utf16Length(std::string_view utf8);
// Appends the UTF-8 form of one code point (up to U+10FFFF, not a surrogate).
void appendUtf8(std::string& out, char32_t c);
// The length of the well-formed UTF-8 sequence at the start of bytes, with
// its code point in c; 0 when bytes do not start with one (an overlong form,
// a surrogate, a value past U+10FFFF, a sequence cut short).
size_t decodeUtf8(std::string_view bytes, char32_t& c);
// Windows-1252 -> UTF-16 (the five undefined bytes map to the C1 controls).
std::u16string fromCp1252(std::string_view bytes);
// UTF-16 -> Windows-1252; nullopt when a character has no Windows-1252 form.
std::optional<std::string> toCp1252(std::u16string_view utf16);
// UTF-8 when valid, otherwise Windows-1252 (language files, path lists).
std::u16string fromUtf8OrCp1252(std::string_view bytes);

// Convenience for literals in code and tests.
inline std::u16string u16(std::string_view utf8) {
    return fromUtf8(utf8);
}

}  // namespace tarnwick::text
