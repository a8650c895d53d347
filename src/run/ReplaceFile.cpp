#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/Application.h"
#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "office/LegacyFormat.h"
#include "office/LegacyRoundTrip.h"
#include "run/BackupCopy.h"
#include "run/DocumentHold.h"
#include "run/FileDateTime.h"
#include "run/FileSelection.h"
#include "run/Places.h"
#include "run/ReadOnlyFile.h"
#include "run/RevisionAuthor.h"
#include "run/RunJournal.h"
#include "run/WordConnector.h"
#include "word/Application.h"
#include "word/Document.h"
#include "word/DocumentFile.h"
#include "word/EngineError.h"
#include "word/Section.h"
#include "word/crypto/Digest.h"
#include "word/objects/PropertyText.h"
#include "word/story/Revisions.h"
#include "word/xml/XmlNames.h"

namespace tarnwick {

namespace {

constexpr std::u16string_view kNeedsAPassword =
    u"The document needs a password to open, and none was given (give its open password)";

RoutineLog replaceFileLog() {
    return RoutineLog("ReplaceFile", Origin::ClassModule, "WordConnector", true);
}

const std::u16string& firstNotEmpty(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
    return !a.empty() ? a : !b.empty() ? b : c;
}

// The last rows that search the body, the headers and the footers.
struct LastRows {
    size_t body = SIZE_MAX, header = SIZE_MAX, footer = SIZE_MAX;
};

LastRows lastRowsOf(const Entries& entries) {
    LastRows last;
    size_t row = 0;
    for (const auto& entry : entries) {
        if (entry->Body) last.body = row;
        if (entry->Header) last.header = row;
        if (entry->Footer) last.footer = row;
        ++row;
    }
    return last;
}

// storiesOnly: the text stories alone, for a document whose restriction
// leaves everything else (properties, names, addresses, codes) unchangeable.
// Each pass is named with its row and place first, for the records.
void runPlaces(WordConnector& connector, size_t row, Entry& entry, bool updateFields, bool storiesOnly,
               const LastRows& last) {
    // After the last row's pass over the body, the headers or the footers
    // nothing reads their text again, unless a later place of the same row
    // does: sub-documents held in the main story, fields updated from the
    // text, drop-downs that show a choice.
    const bool readLater = entry.InsideSubDocuments || (entry.InsideFildCode && updateFields) || entry.DropdownChoices;
    auto at = [&](PlaceIndex place, bool lastPass = false) -> WordConnector& {
        connector.recordAt(row, place);
        connector.storiesUnreadAfter(lastPass && !readLater);
        return connector;
    };
    if (entry.Body) at(kBodyPlace, row == last.body).FindAndReplaceinbody(entry);
    if (entry.Header) at(kHeaderPlace, row == last.header).FindAndReplaceHeader(entry);
    if (entry.Footer) at(kFooterPlace, row == last.footer).FindAndReplaceFooter(entry);
    if (storiesOnly) {
        if (entry.ShapeTextBoxes) at(kShapePlace).FindAndReplaceShape(entry);
        if (entry.InlineShapestextBoxes) at(kInlineShapePlace).FindAndReplaceInlineShapes(entry);
        return;
    }
    if (entry.InsideHyperlinkAddresses) at(kHyperlinkPlace).FindAndReplaceHyperLink(entry);
    if (entry.InsideSubDocuments) {
        at(kSubDocumentPlace).FindAndReplaceSubdocument1(entry, RunMode::SearchOnly);
        connector.FindAndReplaceSubdocuments(entry);
    }
    if (entry.ShapeTextBoxes) at(kShapePlace).FindAndReplaceShape(entry);
    if (entry.InlineShapestextBoxes) at(kInlineShapePlace).FindAndReplaceInlineShapes(entry);
    if (entry.BuiltinProperties) at(kBuiltinPropertyPlace).FindAndReplaceBuiltinProperties(entry);
    if (entry.CustomProperties) at(kCustomPropertyPlace).FindAndReplaceCustomProperties(entry);
    if (entry.BookmarksName) at(kBookmarkPlace).findReplaceBookMarkName(entry);
    if (entry.DropdownChoices) at(kDropdownPlace).FindAndReplaceFormDropList(entry);
    if (entry.InsideFildCode) at(kFieldCodePlace).FindReplaceCodes(entry, updateFields);
}

// Whether any text story grants edits to everyone (w:permStart w:edGrp="everyone").
bool grantsEveryone(word::Document& document) {
    for (auto kind :
         {word::StoryKind::Main, word::StoryKind::Header, word::StoryKind::Footer, word::StoryKind::TextBox})
        for (word::Story* story : document.stories(kind))
            if (!word::everyoneRanges(story->markers(), word::xml::TagNames(word::xml::wordPrefix(story->root())))
                     .empty())
                return true;
    return false;
}

// The amount of a revision update: the whole text must read as a number
// (blanks around it allowed); anything else turns the update off.
std::optional<double> revisionAmount(const std::u16string& propertyBy) {
    return word::proptext::parseNumber(word::proptext::trimBoth(propertyBy));
}

}  // namespace

void WordConnector::ReplaceFile(const std::u16string& vFilePath, Application& vapp, Entries& vEntries,
                                int32_t& processedCount) {
    auto log = replaceFileLog();
    const clsProjectWord& project = vapp.CurrentProject();
    mFailureReason.clear();
    std::optional<DocumentHold> hold;
    // A document this run may not write is reported among the errors and counts as finished.
    auto reportReadOnly = [&](std::u16string reason) {
        mFileFailed = true;
        mFailureReason = std::move(reason);
        ++processedCount;
        AddChangedFilePath(vFilePath, processedCount, vEntries);
    };
    mDocumentFailure.reset();
    const ApprovedDocument* approved = mSettings.approval ? mSettings.approval->find(vFilePath) : nullptr;
    mRecorder.startDocument(approved, mSettings.listLimit);
    // A preview leaves the document and its folder as they are: no copy, no time set back.
    const bool touchesFiles = mSettings.mode != RunMode::Preview;
    const auto legacy = office::legacyFormatOf(toPath(vFilePath));
    // Declared before the document so that its private copies outlive it.
    std::optional<office::LegacyRoundTrip> roundTrip;
    try {
        log.step(5);
        if (writes()) {
            hold.emplace(DocumentHold::take(vFilePath, project.IgnoreOwnerFiles));
            if (hold->refused()) {
                reportReadOnly(hold->reason());
                return;
            }
            if (!hold->held()) throw std::runtime_error(text::toUtf8(hold->reason()));
        }
        // A preview refuses it too: it shows what the replacing run would do.
        if (legacy && !legacy->canWriteBack() && edits())
            throw word::EngineError(word::kErrReadOnly, "The document cannot be saved in its own format (" +
                                                            std::string(legacy->extension) +
                                                            "); it can only be searched, and was left unchanged");
        log.step(10);
        if (project.BackUpMode && touchesFiles) writeBackup(vFilePath);
        log.step(20);
        const std::u16string& openPassword =
            firstNotEmpty(project.PasswordForOpen, project.PasswordForUnprotect, mSettings.fallbackPassword);
        log.step(30);
        const std::u16string& writePassword =
            firstNotEmpty(project.PasswordForUnprotect, project.PasswordForOpen, mSettings.fallbackPassword);
        mAccess = {openPassword, writePassword, project.IgnoreOwnerFiles};
        log.step(40);
        const FileTimes times = GetFileDateTime(vFilePath);
        log.step(50);
        if (!mWordApp) mWordApp = std::make_unique<word::Application>();
        // What a replacing run refuses, its preview refuses too (without the hold, which would leave a
        // lock file), asked of the file the open reads where it reads the document itself.
        std::optional<std::optional<std::u16string>> previewReadOnly;
        {
            // The digest is taken from the read the open makes (the first file it reads is the document).
            // A search's listing is read, never approved: it goes without.
            const bool digest = lists() && edits(), askFile = !touchesFiles && !legacy;
            std::optional<word::DocumentReadWatch> watch;
            if (digest || askFile)
                watch.emplace([&, first = true](const std::filesystem::path&, int fd, std::string_view bytes) mutable {
                    if (!first) return;
                    first = false;
                    if (digest) mRecorder.setSha256(word::crypto::sha256Hex(bytes));
                    if (askFile) previewReadOnly = readOnlyReason(vFilePath, fd, AccessCheck::AskedByEngine);
                });
            if (legacy) {
                // Its write reservation, if any, LibreOffice has already dropped: the
                // file's own access rules still hold (checked below).
                roundTrip.emplace(office(), toPath(vFilePath), *legacy, openPassword, mSettings.allowRoundTripLoss);
                mDocument = &mWordApp->Documents().Open(roundTrip->packagePath());
            } else {
                mDocument = &mWordApp->Documents().Open(toPath(vFilePath), openPassword, writePassword);
            }
        }
        log.step(60);
        mFileFailed = false;
        log.step(70);
        if (writes()) {
            // The engine opened a package of its own for a document in an older format.
            const auto fileReadOnly = readOnlyReason(vFilePath, hold->descriptor(),
                                                     roundTrip ? AccessCheck::Ask : AccessCheck::AskedByEngine);
            if (mDocument->ReadOnly() || fileReadOnly) {
                mWordApp->Documents().Close(*mDocument);
                mDocument = nullptr;
                if (project.RetainFileDate) SetFileDateTime(vFilePath, times);
                reportReadOnly(fileReadOnly ? *fileReadOnly : u"The document is read-only");
                return;
            }
        }
        if (approved && (approved->sha256.empty() || approved->sha256 != mRecorder.sha256())) {
            mWordApp->Documents().Close(*mDocument);
            mDocument = nullptr;
            reportReadOnly(u"The document changed after the preview");
            return;
        }
        if (!touchesFiles) {
            std::optional<std::u16string> readOnly;
            if (previewReadOnly) {
                readOnly = *previewReadOnly;
            } else if (const int fd = ::open(toPath(vFilePath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
                readOnly = readOnlyReason(vFilePath, fd, roundTrip ? AccessCheck::Ask : AccessCheck::AskedByEngine);
                ::close(fd);
            }
            if (mDocument->ReadOnly() || readOnly) {
                mWordApp->Documents().Close(*mDocument);
                mDocument = nullptr;
                reportReadOnly(readOnly ? *readOnly : u"The document is read-only");
                return;
            }
        }
        log.step(75);
        // Read-only and comments-only protection: Word edits only the ranges granted to everyone.
        bool storiesOnly = false;
        if (edits() && mDocument->format() == word::DocumentFormat::Package) {
            word::Revisions& revisions = mDocument->revisions();
            const auto restriction = revisions.settings().restriction;
            if (restriction == word::EditRestriction::ReadOnly || restriction == word::EditRestriction::Comments) {
                if (!grantsEveryone(*mDocument)) {
                    mWordApp->Documents().Close(*mDocument);
                    mDocument = nullptr;
                    if (project.RetainFileDate && touchesFiles) SetFileDateTime(vFilePath, times);
                    reportReadOnly(u"The document's editing is restricted");
                    return;
                }
                revisions.limitToExceptions(true);
                storiesOnly = true;
            }
            if (!mRunTime) mRunTime = mSettings.revisionTime.value_or(std::chrono::system_clock::now());
            revisions.setIdentity(text::toUtf8(revisionAuthor(project)), revisionDate(*mRunTime));
        }
        log.step(80);
        word::Section* first = nullptr;
        bool protectedForForms = false;
        if (mDocument->format() == word::DocumentFormat::Package) {
            first = &mDocument->Sections(1);
            protectedForForms = first->ProtectedForForms();
            first->ProtectedForForms(false);
        }
        log.step(90);
        size_t row = 0;
        const LastRows last = lastRowsOf(vEntries);
        for (const auto& entry : vEntries)
            runPlaces(*this, row++, *entry, project.UpdateFileCadesBeforeSave, storiesOnly, last);
        storiesUnreadAfter(false);
        // Counts not all known fail the document; it is closed unsaved below.
        if (mDocumentFailure) throw *mDocumentFailure;
        log.step(100);
        if (edits() && !storiesOnly) {
            if (auto amount = revisionAmount(project.Propertyby))
                UpdateISO9001Version(project.RevisonDocPropertName, *amount);
        }
        // Saved before the document is reported: a document whose save fails
        // is reported among the errors only, never first as processed.
        log.step(110);
        if (first) first->ProtectedForForms(protectedForForms);
        log.step(120);
        if (writes()) {
            // The journal keeps the bytes this run read, never a second read of the file.
            saveWithJournal(mSettings.journal.get(), toPath(vFilePath),
                            roundTrip ? roundTrip->originalBytes() : mDocument->fileBytes(), times,
                            [&](const word::BeforeReplace& record) {
                                if (roundTrip)
                                    roundTrip->saveBack(*mDocument, mFolderSync, record);
                                else
                                    mDocument->Save(mFolderSync, record);
                            });
        }
        log.step(130);
        AddChangedFilePath(vFilePath, processedCount, vEntries);
        log.step(140);
        vEntries.clearAllCounters();
        log.step(150);
        ++processedCount;
        log.step(160);
        mWordApp->Documents().Close(*mDocument);
        mDocument = nullptr;
        log.step(170);
        if (project.RetainFileDate && touchesFiles) SetFileDateTime(vFilePath, times);
    } catch (const std::exception& e) {
        if (mDocument) {
            // Dropped unsaved: the file on disk is as it was.
            try {
                mWordApp->Documents().Close(*mDocument);
            } catch (...) {
            }
            mDocument = nullptr;
        }
        mFileFailed = true;
        mFailureReason = text::fromUtf8(e.what());
        if (mFailureReason.empty()) mFailureReason = u"The document could not be processed";
        // Only the site's fallback password was tried: "incorrect" would
        // blame a password the user never gave.
        const auto* engine = dynamic_cast<const word::EngineError*>(&e);
        if (engine && engine->number() == word::kErrBadPassword && project.PasswordForOpen.empty() &&
            project.PasswordForUnprotect.empty())
            mFailureReason = kNeedsAPassword;
        AddChangedFilePath(vFilePath, processedCount, vEntries);
        log.fail(e);
    }
}

}  // namespace tarnwick
