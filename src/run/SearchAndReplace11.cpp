// One search/replace row applied to one range: count the occurrences, then
// (unless the run only searches) replace them, all or the first only. A run
// that lists its replacements records each one as the engine makes it (or
// each occurrence as the count meets it).
#include <climits>

#include "base/ErrorLog.h"
#include "base/TextCompare.h"
#include "base/Utf.h"
#include "model/SearchTypes.h"
#include "run/WordConnector.h"
#include "word/EngineError.h"
#include "word/Find.h"
#include "word/Range.h"
#include "word/story/Story.h"

namespace tarnwick {

int32_t WordConnector::SearchAndReplace11(word::Range& rang, Entry& vEntry, RunMode mode) {
    RoutineLog log("SearchAndReplace11", Origin::ClassModule, "WordConnector", true);
    // The document has failed already: searching its other places is wasted time.
    if (mDocumentFailure) return 0;
    try {
        log.step(10);
        const int32_t start = rang.Start();
        const int32_t end = rang.End();

        log.step(20);
        word::Find& find = rang.Find();
        find.shareText(vEntry.FindWhat);
        find.Replacement().shareText(vEntry.ReplaceWith);
        find.Forward(true);
        find.Wrap(word::wdFindStop);
        find.Format(false);
        find.MatchWildcards(false);
        find.MatchSoundsLike(false);
        find.MatchAllWordForms(false);

        log.step(30);
        if (vEntry.SearchType == kFindAllWordForm) {
            find.MatchAllWordForms(true);
        } else if (text::equalsIgnoringCase(vEntry.SearchType, kUseWildcards)) {
            find.MatchWildcards(true);
        } else if (vEntry.SearchType == kSoundLike) {
            find.MatchSoundsLike(true);
        }

        log.step(40);
        find.MatchCase(vEntry.MatchCase);
        find.MatchWholeWord(vEntry.FindWholeWordOnly);

        // The watch leaves with the call: the range may live on and be searched by another pass.
        struct Unwatch {
            word::Find& find;
            ~Unwatch() {
                find.watch(nullptr);
                find.storyUnreadAfter(false);
            }
        } unwatch{find};
        // A preview saves nothing: its last pass over a story need not make what no one reads.
        find.storyUnreadAfter(mStoriesUnreadAfter && mSettings.mode == RunMode::Preview && editsDocuments(mode));
        const bool recordOccurrences =
            lists() && !editsDocuments(mode) && !editsDocuments(mSettings.mode) && !mRecordingPaused;
        const bool recordReplacements = lists() && editsDocuments(mode);
        if (recordReplacements) find.watch(&mRecorder);
        const int64_t madeBefore = mRecorder.made();

        // The replacing call searches from the range's start to the story's
        // end, as the count does when the range reaches that end or is
        // collapsed: over that same text the replace-all also tells the
        // count, and the count's own pass is spared.
        const bool countCoveredAll = start == end || end >= rang.story().length();
        const bool countWhileReplacing = editsDocuments(mode) && !vEntry.ReplaceFirstOnly && countCoveredAll;

        // Count: each hit moves the range onto it and the next call searches on to the story's end.
        log.step(50);
        mFoundCount = 0;
        bool hit = !countWhileReplacing && find.Execute();
        while (hit) {
            if (mFoundCount == INT32_MAX)
                throw word::EngineError(word::kErrGeneric, "Too many occurrences in one range.");
            mFoundCount += 1;
            if (recordOccurrences)
                mRecorder.occurrence(rang.story().text(), static_cast<size_t>(rang.Start()),
                                     static_cast<size_t>(rang.End()));
            hit = find.Execute();
            if (vEntry.ReplaceFirstOnly && editsDocuments(mode)) break;
        }

        log.step(60);
        rang.Start(start);
        rang.End(end);

        log.step(70);
        rang.Collapse(word::wdCollapseStart);

        log.step(80);
        // Over the same text, a count of none means the replacing call would
        // find none either, and the second pass over the text is spared.
        if (countWhileReplacing) {
            find.Execute(word::wdReplaceAll);
            if (find.occurrencesBefore() > INT32_MAX)
                throw word::EngineError(word::kErrGeneric, "Too many occurrences in one range.");
            mFoundCount = static_cast<int32_t>(find.occurrencesBefore());
        } else if (editsDocuments(mode) && (mFoundCount > 0 || !countCoveredAll)) {
            if (vEntry.ReplaceFirstOnly) {
                if (find.Execute(word::wdReplaceOne)) {
                    rang.Start(start);
                    rang.End(end + static_cast<int32_t>(vEntry.ReplaceWith.size()) -
                             static_cast<int32_t>(vEntry.FindWhat.size()));
                }
            } else {
                find.Execute(word::wdReplaceAll);
            }
        }

        log.step(90);
        // Counted as made: a replacement the preview did not approve is found, not made.
        if (mSettings.approval && recordReplacements) return static_cast<int32_t>(mRecorder.made() - madeBefore);
        return mFoundCount;
    } catch (const std::exception& e) {
        // Text that was never searched, or a count whose replacement failed,
        // cannot be reported: the document fails, whether the search ran out
        // of time, a word-form row had no lexicon to search with or the
        // replacement ran out of memory (a count of 0 would be a lie).
        log.fail(e);
        recordFailure(e);
        return 0;
    }
}

}  // namespace tarnwick
