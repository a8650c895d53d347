#include "word/Find.h"

#include <algorithm>
#include <optional>

#include "word/EngineError.h"
#include "word/Range.h"
#include "word/find/Matcher.h"
#include "word/find/MatcherCache.h"
#include "word/find/SearchTimeBudget.h"
#include "word/find/TextObjects.h"
#include "word/story/Story.h"

namespace tarnwick::word {
namespace {

// The first match in [from, to) that no barrier cuts; empty matches are passed over.
std::optional<Match> firstIn(const Story& story, const Matcher& m, std::u16string_view text, uint32_t from,
                             uint32_t to) {
    while (from < to) {
        auto [a, b] = story.firstWindow(from, to);
        size_t pos = a;
        while (pos < b) {
            std::optional<Match> hit = m.find(text, pos, b);
            if (!hit) break;
            if (hit->length == 0) {
                pos = hit->start + 1;
                continue;
            }
            return hit;
        }
        from = b;
    }
    return std::nullopt;
}

std::optional<Match> lastIn(const Story& story, const Matcher& m, std::u16string_view text, uint32_t from,
                            uint32_t to) {
    std::optional<Match> last;
    uint32_t pos = from;
    while (auto hit = firstIn(story, m, text, pos, to)) {
        last = hit;
        pos = static_cast<uint32_t>(hit->start + hit->length);
    }
    return last;
}

}  // namespace

Find::Find(Range& range) : mRange(&range) {}
Find::~Find() = default;

void Find::copySettings(const Find& o) {
    mText = o.mText;
    mReplacement = o.mReplacement;
    mForward = o.mForward;
    mWrap = o.mWrap;
    mFormat = o.mFormat;
    mMatchCase = o.mMatchCase;
    mMatchWholeWord = o.mMatchWholeWord;
    mMatchWildcards = o.mMatchWildcards;
    mMatchSoundsLike = o.mMatchSoundsLike;
    mMatchAllWordForms = o.mMatchAllWordForms;
    mMatcher.reset();
}

void Find::resetMatcher() {
    mMatcher.reset();
}
void Find::Text(std::u16string_view text) {
    if (text != mText.str()) resetMatcher();
    mText = std::u16string(text);
}
void Find::shareText(SharedText text) {
    if (!text.sharesWith(mText) && text.str() != mText.str()) resetMatcher();
    mText = std::move(text);
}
void Find::MatchCase(bool v) {
    if (v != mMatchCase) resetMatcher();
    mMatchCase = v;
}
void Find::MatchWholeWord(bool v) {
    if (v != mMatchWholeWord) resetMatcher();
    mMatchWholeWord = v;
}
void Find::MatchWildcards(bool v) {
    if (v != mMatchWildcards) resetMatcher();
    mMatchWildcards = v;
}
void Find::MatchSoundsLike(bool v) {
    if (v != mMatchSoundsLike) resetMatcher();
    mMatchSoundsLike = v;
}
void Find::MatchAllWordForms(bool v) {
    if (v != mMatchAllWordForms) resetMatcher();
    mMatchAllWordForms = v;
}

const Matcher& Find::matcher() {
    if (!mMatcher) {
        FindOptions o;
        o.matchCase = mMatchCase;
        o.wholeWord = mMatchWholeWord;
        o.wildcards = mMatchWildcards;
        o.soundsLike = mMatchSoundsLike;
        o.allWordForms = mMatchAllWordForms;
        mMatcher = find::threadMatchers().get(mText, o);
    }
    return *mMatcher;
}

bool Find::Execute() {
    return Execute(wdReplaceNone);
}

bool Find::Execute(int Replace) {
    Range& range = *mRange;
    Story& story = range.story();
    range.clamp();
    mOccurrencesBefore = 0;
    if (mText.empty()) return false;
    // Every call on the document draws on one time budget: checked here for
    // every matcher, inside the call for those that can run long.
    find::SearchTimeBudget& budget = story.searchTimeBudget();
    find::SearchTimeBudget::Call timed = budget.enter(mText);
    const Matcher& m = matcher();
    mMatcher->setTimeBudget(&budget);
    // The scan below may hand the matcher a copy of the text whose positions
    // are shifted against the story's; `objects` follows that shift.
    find::TextObjects objects(&story.objects());
    mMatcher->setObjects(&objects);
    struct Unset {
        Matcher& m;
        ~Unset() { m.setObjects(nullptr); }
    } unset{*mMatcher};
    const std::u16string& text = story.text();
    auto len = static_cast<uint32_t>(text.size());
    auto start = static_cast<uint32_t>(range.Start()), end = static_cast<uint32_t>(range.End());

    // Where this call searches: on after the last hit, else the range, else (collapsed) on to the story's end.
    bool continuing = mHasLast && mLastStory == &story && mLastVersion == story.version() &&
                      mLastStart == range.Start() && mLastEnd == range.End();
    uint32_t from, to;
    if (mForward) {
        from = continuing ? end : start;
        to = (continuing || start == end) ? len : end;
    } else {
        from = (continuing || start == end) ? 0 : start;
        to = start == end || continuing ? start : end;
    }

    auto remember = [&](int32_t s, int32_t e) {
        range.Start(s);
        range.End(e);
        mHasLast = true;
        mLastStory = &story;
        mLastVersion = story.version();
        mLastStart = range.Start();
        mLastEnd = range.End();
    };

    // Positions in the story's text as this call met it.
    auto allowed = [&](size_t s, size_t e, const std::u16string& repl) {
        return !mWatch || mWatch->replacing(text, s, e, repl);
    };

    if (Replace == wdReplaceAll) {
        std::vector<Story::Edit> edits;
        const size_t context = m.contextBefore();
        // The scan below finds what a count hit by hit finds as long as every
        // search of it starts where the text before it reads as it was; where
        // a replacement changed that, the count takes a pass of its own.
        bool sawTextAsItWas = mForward;
        int64_t hits = 0;
        if (context != std::u16string_view::npos) {
            // The matcher reads at most `context` units before where it starts, so the
            // scan goes on in the original text (positions need no shifting) with the
            // replaced text's last units copied in front of each start where the
            // matcher would read them otherwise than the original ones.
            std::u16string work;  // a copy of the text, made when the scan first needs one
            std::u16string tail;  // the last units of the text as replaced so far
            size_t tailAt = 0;    // original position up to which `tail` is taken
            uint64_t replacedLength = 0;
            auto advance = [&](size_t to) {
                size_t take = std::min(to - tailAt, context);
                if (take == context) {
                    tail.assign(text, to - take, take);
                } else {
                    tail.append(text, to - take, take);
                    if (tail.size() > context) tail.erase(0, tail.size() - context);
                }
                replacedLength += to - tailAt;
                tailAt = to;
            };
            auto appendReplaced = [&](const std::u16string& r) {
                tail += r;
                if (tail.size() > context) tail.erase(0, tail.size() - context);
                replacedLength += r.size();
            };
            size_t replacedTo = 0;  // where the last replacement ends (0: none yet)
            Story::WindowWalk windows = story.walkWindows(from, to);
            for (std::pair<uint32_t, uint32_t> window; windows.next(window);) {
                const auto [a, b] = window;
                // A whole field may reach over several windows: the next match starts after it.
                size_t pos = std::max<size_t>(a, tailAt);
                while (pos < b) {
                    // Further than `context` past the last replacement the matcher reads the text as it
                    // was, and the tail is left to catch up when it is next needed (it takes only the
                    // last `context` units, which are the text's own).
                    bool readsAsItWas = true;
                    if (replacedTo > 0 && pos < replacedTo + context) {
                        advance(pos);
                        const size_t seen = std::min(pos, context);
                        readsAsItWas = m.sameContextBefore(tail, std::u16string_view(text).substr(pos - seen, seen));
                        sawTextAsItWas = sawTextAsItWas && readsAsItWas;
                    }
                    std::optional<Match> hit;
                    std::u16string repl;
                    if (readsAsItWas) {
                        // What this search reads of the replaced text reads as the text did:
                        // it searches the text itself, and no copy is needed.
                        objects.setShift(0);
                        hit = m.find(text, pos, b);
                        if (hit && hit->length > 0) repl = m.replacement(text, *hit, mReplacement.Text());
                    } else if (replacedLength >= context && pos >= context) {
                        if (work.empty()) work = text;
                        std::copy(tail.begin(), tail.end(), work.begin() + static_cast<std::ptrdiff_t>(pos - context));
                        objects.setShift(0);
                        hit = m.find(work, pos, b);
                        if (hit && hit->length > 0) repl = m.replacement(work, *hit, mReplacement.Text());
                    } else {
                        // Near the story's start: the replaced text in front is shorter than the context.
                        std::u16string near = tail;
                        near.append(text, pos, std::u16string::npos);
                        const size_t lead = tail.size();  // near[lead] is text[pos]
                        objects.setShift(static_cast<int64_t>(lead) - static_cast<int64_t>(pos));
                        hit = m.find(near, lead, b - pos + lead);
                        if (hit && hit->length > 0) repl = m.replacement(near, *hit, mReplacement.Text());
                        if (hit) {
                            hit->start = hit->start - lead + pos;
                            for (auto& g : hit->groups)
                                if (g.first != std::u16string::npos) g.first = g.first - lead + pos;
                        }
                    }
                    if (!hit) break;
                    if (hit->length == 0) {
                        pos = hit->start + 1;
                        continue;
                    }
                    ++hits;
                    advance(hit->start);
                    const bool made = allowed(hit->start, hit->start + hit->length, repl);
                    if (!made) repl.assign(text, hit->start, hit->length);
                    tailAt = hit->start + hit->length;
                    replacedTo = tailAt;
                    appendReplaced(repl);
                    if (made)
                        edits.push_back({static_cast<int32_t>(hit->start), static_cast<int32_t>(tailAt),
                                         std::move(repl), m.matchesWholeFields()});
                    pos = tailAt;
                }
            }
        } else {
            sawTextAsItWas = false;
            // Scan on after each inserted text: positions below are in the text as already replaced.
            std::u16string work = text;
            int64_t delta = 0;
            size_t done = 0;  // where the last replacement ends in `work`
            for (auto [a, b] : story.windows(from, to)) {
                size_t pos = std::max(static_cast<size_t>(a + delta), done);
                while (true) {
                    size_t wEnd = static_cast<size_t>(b + delta);
                    if (pos >= wEnd) break;
                    objects.setShift(delta);
                    std::optional<Match> hit = m.find(work, pos, wEnd);
                    if (!hit) break;
                    if (hit->length == 0) {
                        pos = hit->start + 1;
                        continue;
                    }
                    std::u16string repl = m.replacement(work, *hit, mReplacement.Text());
                    const auto original = static_cast<size_t>(static_cast<int64_t>(hit->start) - delta);
                    if (!allowed(original, original + hit->length, repl)) {
                        pos = hit->start + hit->length;
                        done = pos;
                        continue;
                    }
                    edits.push_back({static_cast<int32_t>(original), static_cast<int32_t>(original + hit->length), repl,
                                     m.matchesWholeFields()});
                    work.replace(hit->start, hit->length, repl);
                    delta += static_cast<int64_t>(repl.size()) - static_cast<int64_t>(hit->length);
                    pos = hit->start + repl.size();
                    done = pos;
                }
            }
        }
        if (sawTextAsItWas) {
            mOccurrencesBefore = hits;
        } else if (mForward) {
            // Before the edits below change the text.
            uint32_t p = from;
            while (auto hit = firstIn(story, m, text, p, to)) {
                ++mOccurrencesBefore;
                p = static_cast<uint32_t>(hit->start + hit->length);
            }
        }
        if (edits.empty()) return false;
        int32_t before = story.length();
        story.replaceMany(std::move(edits), mUnreadAfter);
        int32_t after = story.length();
        if (start != end) range.End(static_cast<int32_t>(end) + (after - before));
        mHasLast = false;
        return true;
    }

    std::optional<Match> hit = mForward ? firstIn(story, m, text, from, to) : lastIn(story, m, text, from, to);
    if (!hit) return false;
    auto hs = static_cast<int32_t>(hit->start), he = static_cast<int32_t>(hit->start + hit->length);
    if (Replace == wdReplaceOne) {
        std::u16string repl = m.replacement(text, *hit, mReplacement.Text());
        if (!allowed(hit->start, hit->start + hit->length, repl)) return false;
        int32_t before = story.length();
        story.replace(hs, he, repl, m.matchesWholeFields());
        int32_t after = story.length();
        remember(hs, he + (after - before));
        return true;
    }
    remember(hs, he);
    return true;
}

}  // namespace tarnwick::word
