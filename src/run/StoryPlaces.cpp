// The places of a document that are text of its own: the body, the headers
// and footers of section 1, the text of floating shapes, of inline text
// boxes, and the sub-documents of a master document.
#include <algorithm>
#include <optional>
#include <vector>

#include "base/ErrorLog.h"
#include "base/Utf.h"
#include "run/DocumentHold.h"
#include "run/FileSelection.h"
#include "run/PlaceSupport.h"
#include "run/ReadOnlyFile.h"
#include "run/RunJournal.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/Section.h"
#include "word/objects/Shapes.h"
#include "word/objects/Subdocuments.h"
#include "word/story/Story.h"

namespace tarnwick {
namespace {

// The document of the pass; a pass without one fails like any other failing call.
word::Document& documentOf(word::Document* document) {
    if (!document) throw word::EngineError(word::kErrGeneric, "No document is open.");
    return *document;
}

RoutineLog placeLog(const char* routine) {
    return RoutineLog(routine, Origin::ClassModule, "WordConnector", true);
}

bool hasSections(word::Document& document) {
    return document.format() == word::DocumentFormat::Package;
}

}  // namespace

void WordConnector::FindAndReplaceinbody(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceinbody");
    try {
        word::Document& document = documentOf(mDocument);
        // Step 10 collapses the sub-documents; here their text is never part of the main story.
        log.step(20);
        word::Range range = document.Range();
        log.step(30);
        places::addCount(vEntry.counts().BodyCount, SearchAndReplace11(range, vEntry));
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

namespace {

// One pass over the three headers or footers of section 1. A part that two
// kinds share is searched once.
template <class Search>
void headersOrFooters(word::Document& document, bool headers, int32_t& counter, RoutineLog& log, Search&& search) {
    if (!hasSections(document)) return;
    log.step(10);
    word::HeadersFooters& all = headers ? document.Sections(1).Headers() : document.Sections(1).Footers();
    const int k = all.Count();
    std::vector<word::Story*> searched;
    for (int i = 1; i <= k; ++i) {
        log.step(20);
        word::HeaderFooter& item = all.Item(i);
        if (item.story() && std::find(searched.begin(), searched.end(), item.story()) != searched.end()) continue;
        word::Range range = item.Range();
        if (range.Text().empty()) continue;
        if (item.story()) searched.push_back(item.story());
        log.step(30);
        places::addCount(counter, search(range));
    }
}

}  // namespace

void WordConnector::FindAndReplaceHeader(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceHeader");
    try {
        word::Document& document = documentOf(mDocument);
        headersOrFooters(document, true, vEntry.counts().HeaderCount, log,
                         [&](word::Range& r) { return SearchAndReplace11(r, vEntry); });
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceFooter(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceFooter");
    try {
        word::Document& document = documentOf(mDocument);
        headersOrFooters(document, false, vEntry.counts().FooterCount, log,
                         [&](word::Range& r) { return SearchAndReplace11(r, vEntry); });
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceShape(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceShape");
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        word::Shapes shapes(document);
        const int k = shapes.Count();
        for (int i = 1; i <= k; ++i) {
            // A shape without a text frame (a picture) has no text to count:
            // the pass ends there with a logged failure, as it always has,
            // and the document goes on.
            log.step(20);
            if (shapes.item(i).frame == word::ShapeList::Frame::None) {
                log.fail(word::kErrGeneric, "This shape has no text frame.");
                break;
            }
            word::Range range = shapes.TextRange(i);
            log.step(30);
            places::addCount(vEntry.counts().ShapeTextCount, SearchAndReplace11(range, vEntry));
            log.step(40);
            if (vEntry.ReplaceFirstOnly && vEntry.counts().ShapeTextCount > 0) break;
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceInlineShapes(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceInlineShapes");
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        word::InlineShapes shapes(document);
        const int k = shapes.Count();
        for (int i = 1; i <= k; ++i) {
            // Only inline text boxes have text of their own; pictures are passed over.
            log.step(20);
            if (shapes.item(i).frame != word::ShapeList::Frame::Text) continue;
            word::Range range = shapes.TextRange(i);
            log.step(30);
            places::addCount(vEntry.counts().InlineShapeTextCount, SearchAndReplace11(range, vEntry));
            log.step(40);
            if (vEntry.ReplaceFirstOnly && vEntry.counts().InlineShapeTextCount > 0) break;
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceSubdocument1(Entry& vEntry, RunMode mode) {
    auto log = placeLog("FindAndReplaceSubdocument1");
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        word::Subdocuments subdocuments(document, mAccess.openPassword, mAccess.writePassword);
        if (subdocuments.Count() <= 0) return;
        log.step(20);
        subdocuments.Expanded(true);
        // The run asks for a search-only pass: each sub-document is searched
        // where it is, nothing is copied anywhere and nothing changes.
        log.step(30);
        const int k = subdocuments.Count();
        for (int i = 1; i <= k; ++i) {
            log.step(40);
            word::Range range = subdocuments.Range(i);
            log.step(50);
            places::addCount(vEntry.counts().SubDocumentCount, SearchAndReplace11(range, vEntry, mode));
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

void WordConnector::FindAndReplaceSubdocuments(Entry& vEntry) {
    auto log = placeLog("FindAndReplaceSubdocuments");
    try {
        word::Document& document = documentOf(mDocument);
        log.step(10);
        word::Subdocuments subdocuments(document, mAccess.openPassword, mAccess.writePassword);
        subdocuments.Expanded(true);
        // Searching only, the pass before counted (and listed) the occurrences.
        struct Pause {
            bool& paused;
            bool was;
            ~Pause() { paused = was; }
        } pause{mRecordingPaused, mRecordingPaused};
        if (!edits()) mRecordingPaused = true;
        const int k = subdocuments.Count();
        for (int i = 1; i <= k; ++i) {
            log.step(20);
            // A sub-document is written like any document of the run: held
            // first, and left as it is (as Word leaves a locked one) when
            // someone else has it open or it may not be written.
            std::optional<DocumentHold> hold;
            if (writes()) {
                const std::u16string path = fromPath(subdocuments.Path(i));
                hold.emplace(DocumentHold::take(path, mAccess.ignoreOwnerFiles));
                auto readOnly =
                    hold->held() ? readOnlyReason(path, hold->descriptor(), AccessCheck::Ask) : hold->reason();
                if (readOnly) {
                    log.fail(word::kErrReadOnly, "The sub-document " + text::toUtf8(path) +
                                                     " was left as it is: " + text::toUtf8(*readOnly));
                    continue;
                }
            }
            const FileTimes subTimes = writes() ? GetFileDateTime(fromPath(subdocuments.Path(i))) : FileTimes{};
            word::Document& sub = subdocuments.Item(i);
            // A preview passes over what a replacing run would leave.
            if (edits() && sub.ReadOnly()) continue;
            word::Range range = sub.Range();
            const std::u16string before = range.Text();
            log.step(30);
            SearchAndReplace11(range, vEntry);
            log.step(40);
            if (writes() && sub.Range().Text() != before)
                saveWithJournal(mSettings.journal.get(), subdocuments.Path(i), sub.fileBytes(), subTimes,
                                [&](const word::BeforeReplace& record) { sub.Save(mFolderSync, record); });
        }
    } catch (const std::exception& e) {
        placeFailed(log, e);
    }
}

}  // namespace tarnwick
