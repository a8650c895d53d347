/*
 * Recognises failure messages produced in English elsewhere and splits each into a known pattern
 * plus the values its placeholders stood for, so those values can be put into another text.
 * piecesOf cuts a pattern into literals and numbered placeholders. matchFrom matches them against
 * the message recursively, backtracking over where each part ends. describeFailure keeps the match
 * with the most fixed characters, so a particular pattern beats a general one. fillReasonParts
 * does the reverse for %1 to %9 in any text, and englishText uses it to rebuild the English.
 */
#include "run/FailureReasons.h"

#include <algorithm>
#include <array>

namespace tarnwick {
namespace {

// The bit for placeholder n: part(1) is 1 and part(3) is 4. n must be 1 to 16 for the shift to fit
// the uint16_t.
constexpr std::uint16_t part(int n) {
    return static_cast<std::uint16_t>(1u << (n - 1));
}

// The texts as the core writes them (word/, office/, run/, base/). A text
// changed there without its line here is shown in English, never lost.
constexpr ReasonPattern kPatterns[] = {
    // Whether the document may be written.
    {"ReadOnly", u"The document is read-only"},
    {"ReadOnlyOwner", u"The document is read-only (its owner may not write it)"},
    {"ReadOnlyMount", u"The document is read-only (its file system is mounted read-only)"},
    {"ReadOnlyImmutable", u"The document is read-only (the file is immutable)"},
    {"ReadOnlyNotSaved", u"The document %1 is read-only and cannot be saved."},
    {"EditingRestricted", u"The document's editing is restricted"},
    {"OpenElsewhere", u"The document is open in another program (lock file %1)"},
    {"OpenElsewhereBy", u"The document is open in another program by %1 (lock file %2)"},
    {"OpenElsewhereOwner", u"The document is open in another program (owner file %1)"},
    {"OpenElsewhereOwnerBy", u"The document is open in another program by %1 (owner file %2)"},
    {"EditedByRun", u"The document is being edited by another run (lock file %1)"},
    {"EditedByRunBy", u"The document is being edited by another run by %1 (lock file %2)"},
    {"ProcessedByRun", u"The document is being processed by another run"},
    {"NotOpened", u"The document could not be opened (%1)"},
    {"NotLocked", u"The document could not be locked (%1)"},
    {"NotARegularDocument", u"The document is not a regular file"},
    {"NotARegularFile", u"not a regular file"},
    {"KeptChanging", u"The document kept changing while it was being opened"},
    {"NotProcessed", u"The document could not be processed"},
    {"BackupUnreadable", u"The backup copy cannot be made: the document cannot be read: %1"},
    {"BackupFailed", u"The backup copy cannot be made: %1"},
    // Passwords and encryption.
    {"PasswordIncorrect", u"The password is incorrect"},
    {"PasswordNeeded", u"The document needs a password to open, and none was given (give its open password)"},
    {"EncryptedDamaged", u"The encrypted document is damaged: %1"},
    {"EncryptionUnsupported", u"The document's encryption is not supported: %1"},
    {"EncryptedNotWritten", u"The encrypted document could not be written: %1"},
    {"NotEncrypted", u"The file is not an encrypted document (no compound file signature)"},
    {"OldWordNotEncrypted", u"The file is a Word 97-2003 document, not an encrypted Word package"},
    {"NoEncryptedPackage", u"The compound file holds no encrypted package"},
    {"CryptoFailed", u"The cryptographic library failed (%1)"},
    {"CannotSaveEncrypted", u"The document cannot be saved encrypted in its own format"},
    // Reading the file.
    {"FileNotFound", u"The file could not be found: %1."},
    {"FileNotRegular", u"The file could not be read (not a regular file): %1."},
    {"FileUnreadable", u"The file could not be read (%1): %2."},
    {"PathIsFolder", u"The path names a folder, not a document: %1."},
    {"FileTooLarge", u"The file is too large to be opened (more than %1 MiB): %2."},
    {"UnknownFormat",
     u"The document %1 is in a format the engine cannot open (%2); it opens Word documents (%3) and text documents "
     u"(%4)."},
    {"Damaged", u"The document is damaged: %1"},
    {"DamagedOrTooLarge", u"The document is damaged or too large: %1"},
    {"TooMuchMemory", u"The document could not be opened: %1"},
    {"TextDamaged", u"The text document is damaged: it is not well-formed %1."},
    {"TextHoldsNul", u"The document is not a text document: it holds NUL characters."},
    {"TextNotEncodable", u"The text holds characters that the document's encoding (Windows-1252) cannot store."},
    {"SubdocumentIsMaster", u"The sub-document is the master document itself."},
    {"EmptyFile", u"The file is empty (0 bytes); it holds no document"},
    // The kind with its article: "a PDF", "an HTML".
    {"FileIsOtherKindA", u"The file is a %1 document named %2"},
    {"FileIsOtherKindAn", u"The file is an %1 document named %2"},
    {"FileIsNotFormat", u"The file is not a %1 document, though it is named %2"},
    // Saving.
    {"NotSaved", u"The document could not be saved: %1"},
    {"CannotSaveFormat",
     u"The document cannot be saved in its own format (%1); it can only be searched, and was left unchanged"},
    {"CharacterNotStorable", u"The text holds a character that cannot be stored in this place (U+%1)."},
    {"ParagraphMarkNotHere", u"A paragraph mark cannot be inserted here."},
    {"NotAtRowEnd", u"Text cannot be inserted at the end of a table row."},
    {"FieldNotReplaced", u"This field cannot be replaced: %1"},
    {"TooManyOccurrences", u"Too many occurrences in one range."},
    {"TooManyForCounter", u"Too many occurrences for one counter."},
    {"ZipNeeded", u"The package would need zip64, which is not written."},
    {"TooManyParts", u"The package has too many parts to be written."},
    // Older formats through LibreOffice.
    {"OfficeCannotOpen", u"LibreOffice could not open the document"},
    {"OfficeCannotOpenDetail", u"LibreOffice could not open the document: %1"},
    {"OfficeCannotConvert", u"LibreOffice could not convert the document"},
    {"OfficeCannotConvertDetail", u"LibreOffice could not convert the document: %1"},
    {"OfficeStoppedDuring", u"LibreOffice stopped while it converted the document (it may be damaged)"},
    {"OfficeStoppedBefore", u"LibreOffice stopped before it could convert the document"},
    {"OfficeHadStopped", u"LibreOffice had stopped before the document"},
    {"OfficeTooSlow",
     u"The conversion by LibreOffice did not finish within %1; LibreOffice was ended (the document may be damaged)"},
    {"OfficeNotStarted", u"LibreOffice could not be started: %1"},
    {"OfficeDidNotStart", u"LibreOffice did not start: %1"},
    {"OfficeStartTooSlow", u"LibreOffice did not start within %1"},
    {"OfficeNotFound", u"LibreOffice was not found; %1"},
    {"OfficeNotFoundAt", u"LibreOffice was not found at %1; %2"},
    {"OfficeHelperEnded",
     u"The LibreOffice helper ended at start-up; install the Debian packages python3 and python3-uno"},
    {"OfficeNoFolder", u"No private folder for LibreOffice: %1"},
    {"OfficeNoChannel", u"No channel to LibreOffice: %1"},
    {"OfficeHelperNotWritten", u"The LibreOffice helper could not be written: %1"},
    {"OfficeNonsense", u"LibreOffice's helper gave an answer that makes no sense: %1"},
    {"NoPrivateFolder", u"No private folder for the conversion: %1"},
    {"NotCopiedForConversion", u"The document could not be copied for conversion: %1"},
    {"IncludedField",
     u"The document has an %1 field, which would make LibreOffice read the file or address it names into the "
     u"document; it was not converted"},
    {"WouldLose",
     u"The document holds %1, which converting it back to %2 would drop (allow the loss with the option \"Allow "
     u"Losses In Older Formats\" or --allow-round-trip-loss); the document was left unchanged",
     part(1)},
    {"OfficeCannotSaveBack",
     u"LibreOffice could not save the document in its own format: %1; the document was left "
     u"unchanged"},
    {"SaveBackFailed", u"The document could not be saved: %1; the document was left unchanged"},
    {"NotReadBack", u"The converted document could not be read back: %1; the document was left unchanged"},
    {"WouldChangeText",
     u"Converting the document back to its own format would change its text beyond the replacements (%1); the "
     u"document was left unchanged",
     part(1)},
    {"LeftUnchanged", u"%1; the document was left unchanged", part(1)},
    // The phrases those name: what would be lost, where the text differs.
    {"LossVba", u"VBA macros"},
    {"LossBasic", u"Basic macros"},
    {"LossEventMacros", u"macros bound to events or links"},
    {"LossScripts", u"scripts"},
    {"LossLinkedSections", u"sections linked to other documents"},
    {"DifferenceBecomes", u"after %1, %2 would become %3"},
    {"DifferenceAdded", u"after %1, %2 would be added"},
    {"DifferenceLost", u"after %1, %2 would be lost"},
    {"DifferenceBecomesAtStart", u"at the start, %1 would become %2"},
    {"DifferenceAddedAtStart", u"at the start, %1 would be added"},
    {"DifferenceLostAtStart", u"at the start, %1 would be lost"},
    // Searching.
    {"WildcardInvalid", u"The wildcard pattern is not valid: %1"},
    {"WildcardTooSlow", u"The wildcard pattern \"%1\" ran past its time limit"},
    {"WildcardTooLarge", u"The wildcard pattern \"%1\" ran past its memory limit"},
    {"WildcardFailed", u"Wildcard search failed: %1"},
    {"SearchTooSlow", u"The search for \"%1\" ran past the time limit of the document (%2 s)"},
    {"LexiconUnreadable",
     u"The word-form lexicon for \"Find All Word Form\" could not be loaded: cannot read \"%1\" (install the Debian "
     u"package %2)"},
    {"LexiconEmpty", u"The word-form lexicon could not be loaded: its files hold no words"},
    // Preview, approval and undo.
    {"ChangedAfterPreview", u"The document changed after the preview"},
    {"UntickedInPreview", u"The document was unticked in the preview; not processed"},
    {"NotInPreview", u"The document is not in the preview; not processed"},
    {"NotPreviewed", u"not previewed"},
    {"ChangedAfterRun", u"The document changed after the run"},
    {"NoLongerExists", u"The document no longer exists"},
    {"NotRestored", u"The document could not be restored: %1"},
    {"JournalRecordDamaged", u"The journal's record of this document is damaged (%1); the document was not undone"},
    {"JournalCopyDamaged", u"The journal's copy of the document is damaged (%1)"},
    {"JournalNotWritten", u"The journal could not be written: %1"},
    {"JournalFolderNotMade", u"The journal folder could not be made: %1"},
    {"JournalNotLocked", u"The journal could not be locked: %1"},
    {"UndoRunning", u"The run %1 or an undo of it is still going on"},
};

// The number of a placeholder starting at text[i] ("%1" … "%9"), or 0.
int placeholderAt(std::u16string_view text, size_t i) {
    // A '%' in the last position has no digit after it and is no placeholder.
    if (i + 1 >= text.size() || text[i] != u'%') return 0;
    const char16_t c = text[i + 1];
    // Only one digit is read, so "%10" is placeholder 1 followed by a literal '0', and "%0" is not
    // a placeholder.
    return c >= u'1' && c <= u'9' ? c - u'0' : 0;
}

// A pattern cut at its placeholders: literal, placeholder, literal, … literal.
struct Pieces {
    // Always one element longer than numbers: the text before each placeholder, then the tail. Any
    // of them may be empty, and the views point into the pattern, which must outlive them.
    std::vector<std::u16string_view> literals;
    // Placeholder numbers in the order they appear; a number may repeat or be skipped.
    std::vector<int> numbers;
};

// Example: "The backup copy cannot be made: %1" finds placeholder 1 at index 32. This gives
// literals {"The backup copy cannot be made: ", ""} and numbers {1}.
Pieces piecesOf(std::u16string_view pattern) {
    Pieces p;
    size_t start = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (const int n = placeholderAt(pattern, i)) {
            p.literals.push_back(pattern.substr(start, i - start));
            p.numbers.push_back(n);
            start = i + 2;
            // Steps over the digit as well; start already points past both characters.
            ++i;
        }
    }
    // The tail after the last placeholder is empty when the pattern ends with one, and is the
    // whole pattern when it has none.
    p.literals.push_back(pattern.substr(start));
    return p;
}

// Matches text against the pieces from literal k on, at pos; the parts go to
// values by their number. A part is never empty (an empty part would let a
// general pattern swallow a more particular one's text).
bool matchFrom(const Pieces& p, size_t k, std::u16string_view text, size_t pos, std::vector<std::u16string>& values) {
    // Literal k comes just before placeholder k, counting both from zero.
    const std::u16string_view literal = p.literals[k];
    // substr clamps at the end of text, so a literal that would run past the end compares unequal
    // instead of throwing.
    if (text.substr(pos, literal.size()) != literal) return false;
    pos += literal.size();
    // After the last literal, the whole message must have been used up.
    if (k == p.numbers.size()) return pos == text.size();
    const std::u16string_view next = p.literals[k + 1];
    // The last part takes what the closing literal leaves; earlier ones try each place the next literal is found.
    for (size_t end = pos + 1; end <= text.size(); ++end) {
        // A part followed by a literal may end only where that literal begins. In "after %1, %2
        // would be added", part 1 may end at each ", " in turn.
        if (!next.empty() && text.substr(end, next.size()) != next) continue;
        // Two placeholders with nothing between them let the first end anywhere. A last
        // placeholder with an empty tail must run to the end of the text.
        if (next.empty() && k + 1 == p.numbers.size() && end != text.size()) continue;
        // The value is written before the rest is tried, and a failed branch is overwritten by the
        // next try. A number used twice keeps the value from its last place.
        values[static_cast<size_t>(p.numbers[k] - 1)] = std::u16string(text.substr(pos, end - pos));
        if (matchFrom(p, k + 1, text, end, values)) return true;
    }
    // No end worked here, so the caller moves on to its own next end.
    return false;
}

// Counts the pattern's characters outside its placeholders. "The backup copy cannot be made: %1"
// gives 32, and "%1; the document was left unchanged" gives 33.
size_t fixedLength(const Pieces& p) {
    size_t n = 0;
    for (auto l : p.literals) n += l.size();
    return n;
}

}  // namespace

// A span over the constant table, which lives as long as the program.
std::span<const ReasonPattern> failureReasonPatterns() {
    return kPatterns;
}

// Example: "The backup copy cannot be made: the document cannot be read: x" matches
// BackupUnreadable (61 fixed characters) first. BackupFailed (32) is then skipped without being
// tried.
std::optional<FailureReason> describeFailure(std::u16string_view text) {
    std::optional<FailureReason> best;
    size_t bestFixed = 0;
    for (const ReasonPattern& pattern : kPatterns) {
        const Pieces pieces = piecesOf(pattern.english);
        const size_t fixed = fixedLength(pieces);
        // An equal count is skipped too, so a tie goes to the pattern listed first.
        if (best && fixed <= bestFixed) continue;
        int highest = 0;
        for (int n : pieces.numbers) highest = std::max(highest, n);
        // Sized by the highest number, so a number the pattern skips stays an empty string.
        std::vector<std::u16string> values(static_cast<size_t>(highest));
        // A pattern without placeholders matches only the identical text. Text is not trimmed, so
        // a trailing space prevents a match.
        if (!matchFrom(pieces, 0, text, 0, values)) continue;
        // The pointer goes into the static table, so it stays valid after the call.
        best = FailureReason{&pattern, std::move(values)};
        bestFixed = fixed;
    }
    // nullopt when no pattern matches the whole text.
    return best;
}

// A placeholder with no part, such as %3 given two parts, is copied as written, and so is a '%'
// not followed by 1 to 9.
std::u16string fillReasonParts(std::u16string_view text, const std::vector<std::u16string>& parts) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int n = placeholderAt(text, i);
        if (n > 0 && static_cast<size_t>(n) <= parts.size()) {
            out += parts[static_cast<size_t>(n - 1)];
            // Steps over the digit as well.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// When each number appears once in the pattern, this reproduces the text that describeFailure
// matched.
std::u16string englishText(const FailureReason& reason) {
    return fillReasonParts(reason.pattern->english, reason.parts);
}

}  // namespace tarnwick
