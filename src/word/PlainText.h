#pragma once
// Plain-text documents (.txt .ans .asc): one story, the body. The encoding
// (UTF-8 with or without BOM, UTF-16 LE/BE with BOM, otherwise Windows-1252)
// and each line end (CR LF, LF, CR) are found on reading and kept on writing.
#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::word {

class PlainText {
public:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Cp1252 };

    // Builds the story tree (w:body of w:p, one per line) from the file's bytes.
    explicit PlainText(std::string_view bytes);

    Encoding encoding() const { return mEncoding; }
    std::unique_ptr<pugi::xml_document> takeTree() { return std::move(mTree); }

    // The file's bytes from the story tree. Throws EngineError (kErrSaveFailed)
    // when a character cannot be written in the file's encoding.
    std::string write(const pugi::xml_document& tree) const;

private:
    Encoding mEncoding = Encoding::Utf8;
    std::string mDefaultEol = "\r\n";
    std::unique_ptr<pugi::xml_document> mTree;
};

}  // namespace tarnwick::word
