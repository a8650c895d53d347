#pragma once
// Word's Find object of a Range: the settings of one search and Execute.
//
// Execute searches the range when it holds text, or from the range's start
// to the end of its story when it is collapsed. After a hit the range covers
// the occurrence; the next Execute then searches on from the end of that
// occurrence to the end of the story, without wrapping (Wrap is always
// "stop"). Replace 1 replaces the next occurrence (the range then covers the
// replacement); Replace 2 replaces every occurrence up to the range's end,
// or to the story's end for a collapsed range, scanning on after each
// inserted text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/SharedText.h"

namespace tarnwick::word {

class Matcher;
class Range;

// Sees each replacement a Replace call is about to make, and may hold it
// back: a run that shows what it would do, or makes only what was approved,
// learns of every replacement with the text it is made in.
class ReplacementWatch {
public:
    virtual ~ReplacementWatch() = default;
    // text: the story's text as the call met it; [start, end) the occurrence
    // in it; replacement: the text it becomes. False: it is not made (the
    // scan goes on after it as if it had been made with its own text).
    virtual bool replacing(std::u16string_view text, size_t start, size_t end, std::u16string_view replacement) = 0;
};

// Word constants.
constexpr int wdFindStop = 0;
constexpr int wdReplaceNone = 0;
constexpr int wdReplaceOne = 1;
constexpr int wdReplaceAll = 2;

class Replacement {
public:
    const std::u16string& Text() const { return mText; }
    void Text(std::u16string_view text) { mText = std::u16string(text); }
    // Takes a text held elsewhere without copying its characters.
    void shareText(SharedText text) { mText = std::move(text); }

private:
    SharedText mText;
};

class Find {
public:
    explicit Find(Range& range);
    ~Find();
    Find(const Find&) = delete;
    Find& operator=(const Find&) = delete;
    // Copies the settings, not the range it belongs to.
    void copySettings(const Find& other);

    const std::u16string& Text() const { return mText; }
    void Text(std::u16string_view text);
    // Takes a text held elsewhere without copying its characters: a long
    // find text is then held once however many searches use it.
    void shareText(SharedText text);
    word::Replacement& Replacement() { return mReplacement; }

    bool Forward() const { return mForward; }
    void Forward(bool v) { mForward = v; }
    int Wrap() const { return mWrap; }
    void Wrap(int v) { mWrap = v; }
    bool Format() const { return mFormat; }
    void Format(bool v) { mFormat = v; }
    bool MatchCase() const { return mMatchCase; }
    void MatchCase(bool v);
    bool MatchWholeWord() const { return mMatchWholeWord; }
    void MatchWholeWord(bool v);
    bool MatchWildcards() const { return mMatchWildcards; }
    void MatchWildcards(bool v);
    bool MatchSoundsLike() const { return mMatchSoundsLike; }
    void MatchSoundsLike(bool v);
    bool MatchAllWordForms() const { return mMatchAllWordForms; }
    void MatchAllWordForms(bool v);

    // True on a hit. Throws EngineError for an ill-formed pattern, a search
    // beyond its limits, or a replacement the document cannot hold.
    bool Execute();
    bool Execute(int Replace);

    // After a forward replace-all: how many occurrences a search hit by hit
    // over the same span of the text as it was (each search going on after
    // the last hit) would have counted. Replacing can change what a later
    // search sees, so this is not always the number of replacements; a run
    // that counts before it replaces learns its count here, without a pass
    // of its own over the text.
    int64_t occurrencesBefore() const { return mOccurrencesBefore; }

    // Every Replace call then asks watch before each replacement (nullptr: none).
    void watch(ReplacementWatch* watch) { mWatch = watch; }
    // Nothing reads the story again after the replace-alls that follow (a
    // preview's last pass over it, which saves nothing): replacements that
    // would change only the text inside its text elements are found,
    // watched, counted and checked as any, and then left unmade.
    void storyUnreadAfter(bool unread) { mUnreadAfter = unread; }

    // Rebinds to another range (used when a Range is copied).
    void rebind(Range& range) { mRange = &range; }

private:
    const Matcher& matcher();
    void resetMatcher();

    Range* mRange;
    SharedText mText;
    word::Replacement mReplacement;
    bool mForward = true;
    int mWrap = wdFindStop;
    bool mFormat = false;
    bool mMatchCase = false;
    bool mMatchWholeWord = false;
    bool mMatchWildcards = false;
    bool mMatchSoundsLike = false;
    bool mMatchAllWordForms = false;
    // Shared with the thread's other finds that use the same text and options (MatcherCache.h).
    std::shared_ptr<Matcher> mMatcher;
    ReplacementWatch* mWatch = nullptr;
    bool mUnreadAfter = false;
    int64_t mOccurrencesBefore = 0;
    // The last hit (so the next call searches on after it while the story is unchanged).
    bool mHasLast = false;
    const void* mLastStory = nullptr;
    uint64_t mLastVersion = 0;
    int32_t mLastStart = 0;
    int32_t mLastEnd = 0;
};

}  // namespace tarnwick::word
