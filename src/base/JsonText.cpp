/*
 * Quotes a byte string as a JSON literal, copying runs that need no escape in bulk; other bytes,
 * UTF-8 included, pass through unchanged.
 */
#include "base/JsonText.h"

#include <cstdio>

namespace tarnwick {

std::string jsonQuoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    // Characters that need no escape go over in runs: reports quote every
    // context of every listed replacement, nearly all of it plain text.
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Bytes 0x80 and up count as plain, so UTF-8 sequences stay whole.
        if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F) continue;
        // Flushes the run before this byte; plain then points past it.
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default: {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            }
        }
    }
    // The final run; empty text gives just two quotes.
    out.append(text.substr(plain));
    out += '"';
    return out;
}

}  // namespace tarnwick
