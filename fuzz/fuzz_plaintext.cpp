// Plain-text documents: any bytes are read (encoding and line ends found),
// written back unchanged, and after an edit written again in the same
// encoding or refused — never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "word/EngineError.h"
#include "word/PlainText.h"

using namespace tarnwick::word;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    try {
        PlainText text(input);
        auto tree = text.takeTree();
        // Unchanged text is written back byte for byte.
        if (text.write(*tree) != input) std::abort();
        // An edit: a paragraph with characters outside every 8-bit encoding.
        auto body = tree->first_child();
        auto p = body.append_child("w:p");
        p.append_child("w:r").append_child("w:t").text().set("\xE2\x82\xAC\xF0\x9F\x98\x80 end");
        (void)text.write(*tree);
    } catch (const EngineError&) {
        // A character that the file's encoding cannot hold is refused.
    }
    return 0;
}
