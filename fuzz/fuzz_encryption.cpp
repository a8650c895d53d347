// Encrypted packages and write reservations from outside input: whatever the
// bytes, decryption and the write-password check end in a result or an
// EngineError, never a crash, a hang on unbounded work or an overlong read.
//
// The first byte chooses what the rest is:
//   0: a whole compound file;
//   1: the EncryptionInfo stream of an otherwise well-formed container;
//   2: the attributes of a w:writeProtection element.
//
// libgsf 1.14.50 leaks a directory entry on some malformed compound-file
// directories: run with LSAN_OPTIONS=suppressions=fuzz/lsan-libgsf.supp.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/CompoundFile.h"
#include "word/EngineError.h"
#include "word/crypto/OfficeCrypto.h"

using namespace tarnwick::word;

namespace {

void decrypt(std::string_view bytes) {
    try {
        crypto::DecryptedPackage result = crypto::decryptPackage(bytes, u"password");
        if (result.context) (void)result.context->encrypt(result.packageBytes);
    } catch (const EngineError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
        case 0:
            decrypt(rest);
            break;
        case 1: {
            static const std::string package = [] {
                std::string p(8, '\0');
                p[0] = 32;
                return p + std::string(32, 'x');
            }();
            std::string container;
            if (tarnwick::writeCompoundFile(
                    {{{"EncryptionInfo"}, false, std::string(rest)}, {{"EncryptedPackage"}, false, package}},
                    container))
                return 0;
            decrypt(container);
            break;
        }
        default: {
            std::string xml =
                "<w:writeProtection xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" " +
                std::string(rest) + "/>";
            pugi::xml_document doc;
            if (doc.load_buffer(xml.data(), xml.size()))
                (void)crypto::writePasswordMatches(doc.document_element(), u"password");
            break;
        }
    }
    return 0;
}
