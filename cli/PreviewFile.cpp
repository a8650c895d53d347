/*
 * Reads a --json preview report back into an Approval and computes the digests that tie a preview
 * to its list and settings. readPreview loads the file under a size cap, parses it with parseJson
 * and requires mode "preview", the list and options digests and a documents array. readDocument
 * then keys each previewed document by its path and fills in its digest and its replacements, each
 * marked approved or not. listDigest and optionsDigest feed values through Fingerprint, which
 * hashes a length-prefixed encoding with SHA-256.
 */
#include "PreviewFile.h"

#include <fstream>
#include <iterator>

#include "JsonValue.h"
#include "RecordJson.h"
#include "ReportPathBytes.h"
#include "base/Utf.h"
#include "model/Entries.h"
#include "model/clsProjectWord.h"
#include "run/NativePath.h"
#include "run/Places.h"
#include "word/crypto/Digest.h"

namespace tarnwick::cli {
namespace {

using Kind = JsonValue::Kind;

// Each value with its length first, so that no two different lists make the same text.
class Fingerprint {
public:
    Fingerprint& operator<<(std::u16string_view text) {
        *this << static_cast<uint64_t>(text.size());
        mText.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
        return *this;
    }
    // Numbers are written in decimal and ended by ';', so 1 then 23 gives "1;23;" while 12 then 3
    // gives "12;3;"; a text is its length written this way followed by its raw UTF-16 bytes.
    Fingerprint& operator<<(uint64_t n) {
        mText += std::to_string(n);
        mText += ';';
        return *this;
    }
    // true and false enter the digest as 1 and 0.
    Fingerprint& operator<<(bool b) { return *this << static_cast<uint64_t>(b); }
    std::string digest() const { return word::crypto::sha256Hex(mText); }

private:
    std::string mText;
};

// Larger previews are not read: a report of a million replacements is far below it.
constexpr std::streamoff kMaxPreviewBytes = std::streamoff(2) << 30;

bool readFile(const std::string& path, std::string& text, std::string& error) {
    // Opening at the end makes tellg give the file's size; a negative size means it could not be
    // told, and more than 2 GiB (2 << 30 bytes) is refused before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "the preview " + path + " could not be read";
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxPreviewBytes) {
        error = "the preview " + path + " is too large to be read";
        return false;
    }
    in.seekg(0);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Succeeds when the stream reports no failure, or only that it reached the end of the file.
    return static_cast<bool>(in) || in.eof();
}

const std::string* stringMember(const JsonValue& object, std::string_view name) {
    const JsonValue* value = object.member(name);
    // nullptr both for a missing member and for one that is not a string, so callers treat a wrong
    // type like an absence.
    return value && value->kind == Kind::String ? &value->text : nullptr;
}

bool readReplacement(const JsonValue& item, ApprovedDocument& document) {
    const auto record = recordFromJson(item, true);
    if (!record) return false;
    bool approved = true;
    // A replacement without "approved" counts as approved; one whose mark is not true or false
    // rejects the whole preview.
    if (const JsonValue* mark = item.member("approved")) {
        if (mark->kind != Kind::Bool) return false;
        approved = mark->boolean;
    }
    document.add(*record, approved);
    return true;
}

bool readDocument(const JsonValue& document, Approval& approval, std::string& error) {
    const std::string* path = stringMember(document, "path");
    const std::string* status = stringMember(document, "status");
    if (document.kind != Kind::Object || !path || !status) {
        error = "has a document without its path or status";
        return false;
    }
    // A document the preview could not process was not previewed.
    if (*status == "failed") return true;
    // The key is the UTF-8 path as UTF-16, unless "pathBytes" is present; then the decoded native
    // bytes replace it, so a path that is not valid UTF-8 still gets its exact key.
    std::u16string key = text::fromUtf8(*path);
    if (const JsonValue* raw = document.member("pathBytes")) {
        std::string bytes;
        if (raw->kind != Kind::String || !bytesOfEscapedText(raw->text, bytes)) {
            error = "has no valid \"pathBytes\" for " + *path;
            return false;
        }
        key = nativeBytesToText(bytes);
    }
    const std::string* sha256 = stringMember(document, "sha256");
    const JsonValue* replacements = document.member("replacements");
    // The digest must be 64 characters, the length of a SHA-256 hex digest; its characters are not
    // checked here.
    if (!sha256 || sha256->size() != 64 || !replacements || replacements->kind != Kind::Array) {
        error = "has no digest or no replacements for " + *path;
        return false;
    }
    ApprovedDocument& approved = approval.document(key);
    approved.sha256 = *sha256;
    // One bad replacement fails the whole preview, and readPreview then returns nothing.
    for (const JsonValue& item : replacements->items) {
        if (!readReplacement(item, approved)) {
            error = "has a replacement without a valid row, place, n, texts or \"approved\" in " + *path;
            return false;
        }
    }
    return true;
}

}  // namespace

std::string listDigest(const Entries& rows) {
    Fingerprint f;
    for (const auto& entry : rows) {
        const Entry& e = *entry;
        f << e.FindWhat << e.ReplaceWith << e.SearchType << e.MatchCase << e.FindWholeWordOnly << e.ReplaceFirstOnly
          << e.InsideFildCode << e.Body << e.Header << e.Footer << e.InsideHyperlinkAddresses << e.InsideSubDocuments
          << e.ShapeTextBoxes << e.InlineShapestextBoxes << e.BuiltinProperties << e.CustomProperties << e.BookmarksName
          << e.DropdownChoices;
    }
    return f.digest();
}

std::string optionsDigest(const clsProjectWord& p, const Shard& shard) {
    Fingerprint f;
    // Only the source in use enters the digest, the start folder when scanning a folder and
    // otherwise the list file; the shard number and count are included, so another shard gives
    // another digest.
    f << p.IsScanFolder << (p.IsScanFolder ? p.StartFolder : p.GetFileNameFromTextFile) << p.FileType
      << p.IncudeSubFolder << p.UpdateFileCadesBeforeSave << p.RevisonDocPropertName << p.Propertyby << p.RevisionAuthor
      << p.IgnoreOwnerFiles << static_cast<uint64_t>(shard.number) << static_cast<uint64_t>(shard.count);
    return f.digest();
}

std::optional<PreviewFile> readPreview(const std::string& path, std::string& error) {
    std::string text;
    if (!readFile(path, text, error)) return std::nullopt;
    // Prefixes each reason with the preview's path; the messages readFile sets already carry it.
    auto fail = [&](const std::string& why) {
        error = "the preview " + path + " " + why;
        return std::nullopt;
    };
    std::string parseError;
    const auto report = parseJson(text, parseError);
    if (!report) return fail("is not a JSON report: " + parseError);
    text.clear();
    const std::string* mode = report->kind == Kind::Object ? stringMember(*report, "mode") : nullptr;
    // A preview is recognised only by mode "preview"; a report of any other run, or a top value
    // that is not an object, is refused.
    if (!mode || *mode != "preview") return fail("is not the --json report of a --preview run");
    const std::string* list = stringMember(*report, "list");
    const std::string* options = stringMember(*report, "options");
    const JsonValue* documents = report->member("documents");
    if (!list || !options || !documents || documents->kind != Kind::Array)
        return fail("does not name its list, options and documents");
    PreviewFile preview{*list, *options, std::make_shared<Approval>()};
    // Documents are read in file order, and the first bad one ends the read with its reason.
    for (const JsonValue& document : documents->items) {
        std::string why;
        if (!readDocument(document, *preview.approval, why)) return fail(why);
    }
    return preview;
}

}  // namespace tarnwick::cli
