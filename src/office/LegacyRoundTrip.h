#pragma once
// One document in an older or other format, processed as a Word package: it is
// copied into the converter's private folder (LibreOffice never sees, nor
// leaves lock files beside, the user's file), converted to a package for the
// engine, and, when changed, converted back to its own format and put in place
// of the original in one atomic replacement.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "office/LegacyFormat.h"
#include "word/BeforeReplace.h"

namespace tarnwick {
class DeferredFolderSync;
}

namespace tarnwick::word {
class Document;
}

namespace tarnwick::office {

class OfficeConverter;

class LegacyRoundTrip {
public:
    // Converts the document to a package. Throws word::EngineError: no
    // LibreOffice (the reason says what to install), "The password is
    // incorrect", a file whose content is not of its format (see
    // LegacyContent.h), or a document LibreOffice cannot read. allowLoss:
    // the document is saved back even when it holds what the round trip
    // drops (see RoundTripLoss.h); otherwise saveBack refuses it.
    LegacyRoundTrip(OfficeConverter& converter, const std::filesystem::path& original, LegacyFormat format,
                    std::u16string_view openPassword, bool allowLoss = false);
    ~LegacyRoundTrip();
    LegacyRoundTrip(const LegacyRoundTrip&) = delete;
    LegacyRoundTrip& operator=(const LegacyRoundTrip&) = delete;

    // The original's bytes as they were read for the conversion.
    std::string_view originalBytes() const { return mOriginalBytes; }

    // The package the engine opens and processes.
    const std::filesystem::path& packagePath() const { return mPackage; }

    // Nothing when no part of the package changed: the original stays as it
    // is, byte for byte. Otherwise saves the processed package, converts it back (encrypted again with the
    // same password when the original was encrypted) and replaces the
    // original. The result must read back with the package's text: a round
    // trip that loses or changes text fails instead, naming where it would
    // first change, and so does a document holding what the round trip would
    // drop, unless that loss was allowed. Throws word::EngineError
    // (kErrSaveFailed); the original is then unchanged. With folderSync the
    // original's folder is flushed by its owner (see DeferredFolderSync).
    // beforeReplace is given the converted bytes before they replace the original.
    void saveBack(word::Document& package, DeferredFolderSync* folderSync = nullptr,
                  const word::BeforeReplace& beforeReplace = {});

private:
    OfficeConverter& mConverter;
    std::filesystem::path mOriginal;
    std::string mOriginalBytes;
    LegacyFormat mFormat;
    std::filesystem::path mFolder;
    std::filesystem::path mPackage;
    std::optional<std::string> mPassword;  // given to LibreOffice only when the original was encrypted
    bool mEncrypted = false;
    std::optional<std::string> mLoss;  // what the round trip would drop, when the user did not allow it
};

// The text the fidelity check compares: the main story as the engine reads it.
std::u16string documentText(word::Document& document);

}  // namespace tarnwick::office
