#include "word/xml/RawNames.h"

#include <array>
#include <cstring>

namespace tarnwick::word::xml {
namespace {

// The bytes the parser reads as part of a name (every byte of a multi-byte character among them).
constexpr std::array<bool, 256> kNameBytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<size_t>(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                    c == '_' || c == ':' || c == '-' || c == '.' || c >= 0x80;
    return t;
}();

// The qualified name has that local name (after any colon, so that every way of reading the prefix is covered).
bool endsInLocalName(std::string_view qualified, std::string_view local) {
    // The last byte first: it rules out nearly every name without a call.
    if (!local.empty() && (qualified.size() < local.size() || qualified.back() != local.back())) return false;
    if (!qualified.ends_with(local)) return false;
    return qualified.size() == local.size() || qualified[qualified.size() - local.size() - 1] == ':';
}

}  // namespace

bool bytesMayHoldName(std::string_view bytes, std::initializer_list<std::string_view> localNames) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (std::memchr(p, 0, bytes.size())) return true;
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
        const char* name = ++p;
        while (p < end && kNameBytes[static_cast<unsigned char>(*p)]) ++p;
        const std::string_view qualified(name, static_cast<size_t>(p - name));
        for (std::string_view local : localNames)
            if (endsInLocalName(qualified, local)) return true;
    }
    return false;
}

}  // namespace tarnwick::word::xml
