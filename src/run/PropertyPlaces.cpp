// The places of a document that are single values kept apart from its text:
// hyperlink addresses, built-in and custom document properties, bookmark
// names, drop-down choices of form fields and field codes. Each value is
// searched in the document's detached scratch story (field codes of complex
// fields in their own code range), and written back when something was
// replaced; the document's own text and bookmarks are never used for it.
#include <ctime>
#include <filesystem>

#include "app/Messages.h"
#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "run/PlaceSupport.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/Section.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/BuiltInDocumentProperties.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/DocumentParts.h"
#include "word/objects/FieldCode.h"
#include "word/objects/FieldUpdate.h"
#include "word/objects/Fields.h"
#include "word/objects/FormFields.h"
#include "word/objects/Hyperlinks.h"
#include "word/objects/PropertyText.h"
#include "word/story/Story.h"

namespace tarnwick {
namespace {

using word::proptext::trimBoth;
using word::proptext::trimRight;

// The document of the pass; a pass without one fails like any other failing call.
word::Document& documentOf(word::Document* document) {
    // The EngineError here is kErrGeneric, so placeFailed records it and the document fails
    // unsaved.
    if (!document) throw word::EngineError(word::kErrGeneric, "No document is open.");
    return *document;
}

// One log per pass; its steps mark how far the pass got when placeFailed hands it the exception.
RoutineLog placeLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "WordConnector", true);
}

// Edits made through the XML objects reach the story maps built before them.
class StoriesRefresh {
public:
    explicit StoriesRefresh(word::Document* document) : mDocument(document) {}
    // Invalidates the story maps only when something was edited, once, as the pass ends after its
    // catch. A failing refresh is swallowed so the destructor never throws.
    ~StoriesRefresh() {
        if (!mEdited || !mDocument) return;
        try {
            word::parts::invalidateStories(*mDocument);
        } catch (...) {
        }
    }
    // Not copyable: the callbacks set by watched hold a reference to this one object.
    StoriesRefresh(const StoriesRefresh&) = delete;
    StoriesRefresh& operator=(const StoriesRefresh&) = delete;
    void edited() { mEdited = true; }

private:
    word::Document* mDocument;
    bool mEdited = false;
};

// A PartXml that also records that the objects edited something.
word::PartXml watched(word::PartXml part, StoriesRefresh& refresh) {
    // An empty part is passed through unchanged; otherwise the part's own change callback still
    // runs first. Each pass declares its refresh before the parts, so the captured reference
    // outlives them.
    if (!part) return part;
    auto inner = part.changed;
    part.changed = [inner, &refresh] {
        if (inner) inner();
        refresh.edited();
    };
    return part;
}

}  // namespace

// Each address is read from the main part and its relationships, searched in the scratch story,
// and written back through the same watched parts, so a change also refreshes the story maps.
void WordConnector::FindAndReplaceHyperLink(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceHyperLink");
    StoriesRefresh refresh(mDocument);
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        // Without a package there are no addresses to search; the pass ends with the counter
        // unchanged.
        if (!word::parts::hasPackage(document)) return;
        word::Hyperlinks links(watched(word::parts::main(document), refresh),
                               watched(word::parts::relationshipsOf(document, document.mainPartName()), refresh));
        // The count is taken once, before any address is rewritten.
        const int count = links.Count();
        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        for (int i = 1; i <= count; ++i) {
            log.step(20);
            std::u16string replaced;
            const int32_t n = places::searchValue(document, links.Address(i), search, replaced);
            log.step(30);
            // The address is written back trimmed, only in an editing run and only when something
            // matched.
            if (edits() && n > 0) links.SetAddress(i, trimBoth(replaced));
            log.step(40);
            // A counter overflow throws here and fails the document through placeFailed.
            places::addCount(vEntry.counts().HyperlinkAddressCount, n);
            // Ends the walk once the row's counter for this place is above zero.
            if (vEntry.ReplaceFirstOnly && vEntry.counts().HyperlinkAddressCount > 0) break;
        }
    } catch (const std::exception& e) {
        // Unlike the other passes here, this one also shows the error text as a notice before
        // recording it.
        if (mMessages) mMessages->notice(text::fromUtf8(e.what()));
        placeFailed(log, e);
    }
}

// The read, search, count and write of each property are guarded on their own. A failure in one is
// recorded by stepFailed, and the walk moves on to the next property.
void WordConnector::FindAndReplaceBuiltinProperties(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceBuiltinProperties");
    StoriesRefresh refresh(mDocument);
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        std::optional<uint64_t> size;
        std::error_code ec;
        // The file's size on disk is handed to the properties when it can be read, and left out
        // otherwise.
        if (auto bytes = std::filesystem::file_size(document.FullName(), ec); !ec) size = bytes;
        word::BuiltInDocumentProperties props(word::parts::packageRelated(document, "/core-properties"),
                                              word::parts::packageRelated(document, "/extended-properties"), size);
        const int count = props.Count();
        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        for (int i = 1; i <= count; ++i) {
            // Each step of a property on its own: a failing step is passed over
            // (one that leaves the count unknown still fails the document).
            std::u16string value;
            try {
                // A failing read leaves value empty, so the property is skipped below.
                value = props.Value(i);
            } catch (const std::exception& e) {
                stepFailed(e);
            }
            if (!trimBoth(value).empty()) {
                int32_t n = 0;
                std::u16string replaced;
                try {
                    // A failing search leaves n at zero, so nothing is counted and nothing is
                    // written back.
                    n = places::searchValue(document, value, search, replaced);
                } catch (const std::exception& e) {
                    stepFailed(e);
                }
                try {
                    places::addCount(vEntry.counts().BuiltinPropertyCount, n);
                } catch (const std::exception& e) {
                    stepFailed(e);
                }
                if (edits() && n > 0) {
                    try {
                        // Only trailing blanks are trimmed from the replaced value.
                        props.SetValue(i, trimRight(replaced));
                    } catch (const std::exception& e) {
                        stepFailed(e);
                    }
                }
            }
            if (vEntry.ReplaceFirstOnly && vEntry.counts().BuiltinPropertyCount > 0) break;
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceCustomProperties(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceCustomProperties");
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        // Unlike the other passes, no refresh is set up and the steps are not guarded. Any failure
        // ends the walk, and placeFailed records it unless it is a missing member or a bad value.
        word::CustomDocumentProperties props(word::parts::packageRelated(document, "/custom-properties"));
        const int count = props.Count();
        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        for (int i = 1; i <= count; ++i) {
            log.step(20);
            const std::u16string value = props.Value(i);
            if (!trimBoth(value).empty()) {
                std::u16string replaced;
                log.step(30);
                const int32_t n = places::searchValue(document, value, search, replaced);
                log.step(40);
                // Counted before the write, so a value the type rejects keeps its count.
                places::addCount(vEntry.counts().CustomPropertyCount, n);
                log.step(50);
                // A text the property's type cannot take fails here and ends the pass.
                if (edits() && n > 0) props.SetValue(i, trimRight(replaced));
            }
            log.step(60);
            if (vEntry.ReplaceFirstOnly && vEntry.counts().CustomPropertyCount > 0) break;
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

// Bookmarks are read from every story part, each wrapped by watched, so that a rename refreshes
// the story maps.
void WordConnector::findReplaceBookMarkName(Entry& vEntry) {
    auto log = placeLog("findReplaceBookMarkName");
    StoriesRefresh refresh(mDocument);
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        std::vector<word::PartXml> stories;
        for (auto& p : word::parts::storyParts(document)) stories.push_back(watched(std::move(p), refresh));
        word::Bookmarks bookmarks(std::move(stories));
        // The walk goes over the names as they were before the pass.
        std::vector<std::u16string> names;
        // Names are taken before any rename, so a renamed bookmark is not searched again under its
        // new name.
        for (int i = 1; i <= bookmarks.Count(); ++i) names.push_back(bookmarks.Name(i));
        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        for (const auto& o : names) {
            log.step(20);
            std::u16string replaced;
            const int32_t n = places::searchValue(document, o, search, replaced);
            log.step(30);
            // Counted even when the rename below is skipped.
            places::addCount(vEntry.counts().BookMarkNameCount, n);
            if (edits() && n > 0) {
                log.step(40);
                const std::u16string t = trimBoth(replaced);
                // Replacing may leave the name as it was once trimmed; then nothing is renamed.
                if (t == o) {
                    // Nothing to rename.
                } else if (t.find(u' ') != std::u16string::npos) {
                    // A name with a space is left as it was, with only a notice; its count stands.
                    if (mMessages) mMessages->notice(u"space is not valid in bookmarks");
                } else {
                    // An invalid new name (empty, too long, bad characters) fails here and ends the pass.
                    bookmarks.Rename(o, t);
                }
            }
            log.step(50);
            if (vEntry.ReplaceFirstOnly && vEntry.counts().BookMarkNameCount > 0) break;
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceFormDropList(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceFormDropList");
    StoriesRefresh refresh(mDocument);
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        if (!word::parts::hasPackage(document)) return;
        word::Section& first = document.Sections(1);
        // Form protection is lifted for the edits and set back to this value at step 60.
        const bool protectedForForms = first.ProtectedForForms();
        first.ProtectedForForms(false);
        log.step(20);
        word::FormFields forms(watched(word::parts::main(document), refresh));
        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        // Until the first drop-down has been walked completely a failure ends
        // the pass; from then on a failing step is passed over.
        bool lenient = false;
        // Runs a step; once lenient is set, a failure goes to stepFailed and the walk goes on.
        auto attempt = [&](auto&& step) {
            if (!lenient) {
                step();
                return;
            }
            try {
                step();
            } catch (const std::exception& e) {
                stepFailed(e);
            }
        };
        // The count is taken once; entries are read again through DropDown(i) at every step.
        const int count = forms.Count();
        bool stop = false;
        for (int i = 1; i <= count && !stop; ++i) {
            log.step(30);
            bool isDropDown = false;
            attempt([&] { isDropDown = forms.DropDown(i).Valid(); });
            if (isDropDown) {
                int entries = 0;
                attempt([&] { entries = forms.DropDown(i).ListEntries().Count(); });
                for (int j = 1; j <= entries; ++j) {
                    log.step(40);
                    std::u16string value;
                    attempt([&] { value = forms.DropDown(i).ListEntries().Name(j); });
                    int32_t n = 0;
                    std::u16string replaced;
                    // A failed fetch leaves value empty and a failed search leaves n at zero, so
                    // that entry adds nothing.
                    attempt([&] { n = places::searchValue(document, value, search, replaced); });
                    attempt([&] { places::addCount(vEntry.counts().DropdownCount, n); });
                    log.step(50);
                    // The entry name is written back as replaced, untrimmed.
                    if (edits() && n > 0) attempt([&] { forms.DropDown(i).ListEntries().SetName(j, replaced); });
                    if (vEntry.ReplaceFirstOnly && vEntry.counts().DropdownCount > 0) {
                        // stop ends the field loop as well, not only this entry loop.
                        stop = true;
                        break;
                    }
                }
                // Set after the first drop-down, even when it had no entries.
                lenient = true;
            }
            // Checked after every field, so a counter already above zero ends the walk after the
            // first field.
            if (vEntry.ReplaceFirstOnly && vEntry.counts().DropdownCount > 0) stop = true;
        }
        log.step(60);
        first.ProtectedForForms(protectedForForms);
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

// Searches the field codes of the main part: complex fields in their own code story, simple ones
// through the scratch story. With UpdateFlag, each field is then updated with the document's
// properties and bookmarks.
void WordConnector::FindReplaceCodes(Entry& vEntry, bool UpdateFlag) {
    auto log = placeLog("FindReplaceCodes");
    StoriesRefresh refresh(mDocument);
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        if (!word::parts::hasPackage(document)) return;
        // Step 10 expands the sub-documents; their fields stay theirs here (see Subdocuments).
        log.step(20);
        word::PartXml mainPart = watched(word::parts::main(document), refresh);
        word::Fields fields(mainPart);
        bool unlocked = false;
        // setLocked is called before the ||, so every field is unlocked even after the first
        // change; the main part is touched once if any field was.
        for (int i = 1; i <= fields.Count(); ++i) unlocked = fields.Item(i).setLocked(false) || unlocked;
        if (unlocked) mainPart.touch();
        log.step(30);
        word::Section& first = document.Sections(1);
        const bool protectedForForms = first.ProtectedForForms();
        first.ProtectedForForms(false);

        log.step(40);
        word::BuiltInDocumentProperties builtIn(
            watched(word::parts::packageRelated(document, "/core-properties"), refresh),
            watched(word::parts::packageRelated(document, "/extended-properties"), refresh));
        word::CustomDocumentProperties custom(word::parts::packageRelated(document, "/custom-properties"));
        word::Bookmarks bookmarks(word::parts::storyParts(document));
        // These objects give updateField the property values, bookmarks and settings that fields
        // refer to.
        word::FieldContext context;
        context.builtIn = &builtIn;
        context.custom = &custom;
        context.bookmarks = &bookmarks;
        context.settings = word::parts::mainRelated(document, "/settings");
        context.fullName = document.FullName();
        // The clock is read at each call, not once for the pass.
        context.now = [] { return std::time(nullptr); };

        auto search = [&](word::Range& r) { return SearchAndReplace11(r, vEntry); };
        const int count = fields.Count();
        for (int i = 1; i <= count; ++i) {
            log.step(50);
            word::Field& field = fields.Item(i);
            // Hyperlink fields are skipped, and so are fields with only blank code.
            if (field.Type() == word::wdFieldHyperlink) continue;
            if (trimBoth(field.codeText()).empty()) continue;
            int32_t n = 0;
            if (field.encoding() == word::Field::Encoding::Complex) {
                // The code's own range: nested fields stay intact whatever is replaced.
                log.step(60);
                word::Story& code = document.fieldCodeStory(field.begin());
                // The code story is invalidated before the range is built over its whole length.
                code.invalidate();
                word::Range range(code, 0, code.length());
                n = SearchAndReplace11(range, vEntry);
                // This edit goes past the watched parts, so the refresh is marked by hand.
                if (n > 0 && edits()) refresh.edited();
            } else {
                log.step(70);
                std::u16string replaced;
                n = places::searchValue(document, field.codeText(), search, replaced);
                // The main part is touched only when setCodePart reports a change.
                if (edits() && n > 0 && field.setCodePart(0, replaced)) mainPart.touch();
            }
            log.step(80);
            places::addCount(vEntry.counts().FieldCodesCount, n);
            // An edited code may have lost or merged the runs the field list points into.
            if (n > 0 && edits()) fields.rescanCode(i);
            if (UpdateFlag) {
                log.step(90);
                // Updating runs whether or not anything matched; any outcome but Unchanged touches
                // the main part.
                if (word::updateField(fields.Item(i), context) != word::UpdateOutcome::Unchanged) mainPart.touch();
            }
            if (vEntry.ReplaceFirstOnly && vEntry.counts().FieldCodesCount > 0) break;
        }
        log.step(100);
        // Sets back the protection read at step 30.
        first.ProtectedForForms(protectedForForms);
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

}  // namespace tarnwick
