/*
 * Reads the original once, rejects it when legacyContentMismatch or includedContent gives a
 * reason, and converts a copy in a private work folder into the Word package the engine edits.
 * saveBack must follow that editing: it saves the package and converts it back with the format's
 * export filter. It then converts the result to a package again and compares that text with the
 * edited text before it replaces the original. The password is kept between the steps only for an
 * encrypted original, and the destructor removes the work folder.
 */
#include "office/LegacyRoundTrip.h"

#include <system_error>

#include "base/AtomicFile.h"
#include "base/Utf.h"
#include "office/IncludedContent.h"
#include "office/LegacyContent.h"
#include "office/OfficeConverter.h"
#include "office/RoundTripLoss.h"
#include "office/TextDifference.h"
#include "word/Document.h"
#include "word/DocumentFile.h"
#include "word/EngineError.h"
#include "word/package/Package.h"

namespace tarnwick::office {
namespace {

namespace fs = std::filesystem;
using word::EngineError;

// A wrong or missing password keeps its own error code; every other conversion failure reports an
// open failure with the converter's message.
[[noreturn]] void failOpen(const Conversion& c) {
    throw EngineError(c.failure == ConversionFailure::Password ? word::kErrBadPassword : word::kErrOpenFailed,
                      c.message);
}

[[noreturn]] void failSave(const std::string& why) {
    throw EngineError(word::kErrSaveFailed, why + "; the document was left unchanged");
}

}  // namespace

std::u16string documentText(word::Document& document) {
    return document.Range().Text();
}

LegacyRoundTrip::LegacyRoundTrip(OfficeConverter& converter, const fs::path& original, LegacyFormat format,
                                 std::u16string_view openPassword, bool allowLoss)
    : mConverter(converter), mOriginal(original), mFormat(format) {
    // Bounded and safe for whatever the path names, like every document read.
    mOriginalBytes = word::readDocumentFile(original);
    // The checks, the loss scan and the private copy all use these same bytes read once, so
    // LibreOffice converts exactly what was checked.
    const std::string& bytes = mOriginalBytes;
    if (auto mismatch = legacyContentMismatch(bytes, format)) throw EngineError(word::kErrOpenFailed, *mismatch);
    if (auto included = includedContent(bytes, format)) throw EngineError(word::kErrOpenFailed, *included);
    // Left empty when the loss was allowed; saveBack refuses a changed document only when this
    // holds a description.
    if (!allowLoss) mLoss = roundTripLoss(bytes, format);
    try {
        mFolder = converter.makeWorkFolder();
    } catch (const std::exception& e) {
        throw EngineError(word::kErrOpenFailed, std::string("No private folder for the conversion: ") + e.what());
    }
    // The copy keeps the original's extension, for example source.doc for a .doc file.
    const fs::path source = mFolder / ("source" + std::string(format.extension));
    if (auto ec = replaceFileAtomically(source, std::string_view(bytes)))
        throw EngineError(word::kErrOpenFailed, "The document could not be copied for conversion: " + ec.message());
    mPackage = mFolder / "package.docx";
    std::optional<std::string> password;
    if (!openPassword.empty()) password = text::toUtf8(openPassword);
    // base is the original, so relative links resolve from its folder rather than from the work
    // folder.
    const Conversion c = converter.convert(source, mPackage, kPackageFilter, password, false, mOriginal);
    if (!c.ok()) failOpen(c);
    mEncrypted = c.encrypted;
    // Kept only when the input really was encrypted, so a plain original goes back with no
    // password and is not encrypted.
    if (mEncrypted) mPassword = password;
}

LegacyRoundTrip::~LegacyRoundTrip() {
    std::error_code ec;
    if (!mFolder.empty()) fs::remove_all(mFolder, ec);
}

void LegacyRoundTrip::saveBack(word::Document& package, DeferredFolderSync* folderSync,
                               const word::BeforeReplace& beforeReplace) {
    // Converted back, even an untouched document would come out as other
    // bytes (and lose what the round trip drops): it is left as it is.
    if (package.Saved()) return;
    // Refused before anything is converted back: only a changed document would lose it.
    if (mLoss)
        failSave("The document holds " + *mLoss + ", which converting it back to " + std::string(mFormat.extension) +
                 " would drop (allow the loss with the option \"Allow Losses In Older Formats\" or "
                 "--allow-round-trip-loss)");
    // Captured before Save: this is the text the converted result must reproduce.
    const std::u16string expected = documentText(package);
    package.Save();
    const fs::path result = mFolder / ("result" + std::string(mFormat.extension));
    const Conversion back =
        mConverter.convert(mPackage, result, mFormat.exportFilter, mPassword, mEncrypted, mOriginal);
    if (!back.ok()) failSave("LibreOffice could not save the document in its own format: " + back.message);
    // The result read again as the engine reads it: what another program
    // changed on the way shows as text that differs.
    const fs::path check = mFolder / "check.docx";
    // The result is encrypted again when the original was, so the same password is needed to read
    // it.
    const Conversion again = mConverter.convert(result, check, kPackageFilter, mPassword, false, mOriginal);
    if (!again.ok()) failSave("The converted document could not be read back: " + again.message);
    std::u16string actual;
    {
        // Opened in its own block so the reread document's lifetime ends once its text is taken.
        word::Document reread(check, u"", u"");
        actual = documentText(reread);
    }
    if (const auto difference = firstDifference(expected, actual))
        failSave("Converting the document back to its own format would change its text beyond the replacements (" +
                 *difference + ")");
    std::string bytes;
    // A read failure becomes a save failure like the others, raised before the original is
    // touched.
    try {
        bytes = word::readDocumentFile(result);
    } catch (const std::exception& e) {
        failSave(e.what());
    }
    // The hook runs after every check has passed, so it only sees bytes that are about to replace
    // the original.
    if (beforeReplace) beforeReplace(bytes);
    if (auto ec = replaceFileAtomically(mOriginal, std::string_view(bytes), folderSync))
        failSave("The document could not be saved: " + ec.message());
}

}  // namespace tarnwick::office
