#pragma once
// The character encoding of an XML part: checked on reading, so that text
// that is not well-formed in its encoding is refused rather than saved half
// replaced by U+FFFD; and told truthfully on writing, since the engine
// writes every re-serialised part as UTF-8.
#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tarnwick::word {

// Throws EngineError (kErrOpenFailed, "damaged") when the bytes are not
// well-formed in the encoding the parser found for them.
void checkPartEncoding(std::string_view bytes, pugi::xml_encoding found, const std::string& partName);

// Makes the XML declaration, if any, name UTF-8 (what serialising writes).
void declareUtf8(pugi::xml_document& document);

}  // namespace tarnwick::word
