#include "word/story/ReplacementText.h"

#include <cstdio>

#include "word/EngineError.h"

namespace tarnwick::word {

// The characters that stand for objects (inline pictures, note and comment
// references) are never deleted by a replacement, so a replacement that
// carries them (the found text put back with ^&) does not insert them again.
void dropObjectCharacters(std::u16string& text) {
    std::erase_if(text, [](char16_t c) { return c == 0x01 || c == 0x02 || c == 0x05; });
}

std::u16string withoutObjectCharacters(std::u16string_view text) {
    std::u16string out(text);
    dropObjectCharacters(out);
    return out;
}

// The characters a story can hold in a replacement.
void validateReplacement(std::u16string_view text, StoryKind kind) {
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool ok = true;
        if (c < 0x20) {
            ok = c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n' || c == 0x0E || c == 0x1E ||
                 c == 0x1F;
            if ((c == u'\r' || c == u'\n') && kind == StoryKind::FieldCode) ok = false;
        } else if (c == 0xFFFE || c == 0xFFFF) {
            ok = false;
        } else if (c >= 0xD800 && c <= 0xDBFF) {
            ok = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (ok) ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            ok = false;
        }
        if (!ok)
            throw EngineError(
                kErrBadValue, "The text holds a character that cannot be stored in this place (U+" + [&] {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
                    return std::string(buf);
                }() + ").");
    }
}

}  // namespace tarnwick::word
