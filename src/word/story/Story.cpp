/*
 * Implements Story. A text map is built lazily from the story's XML, and that map supplies the
 * text, segments, markers and objects. Ranges are split into searchable windows, and replacements
 * are turned into XML edits. Every reader runs build(), which builds the map once until an edit or
 * invalidate clears mBuilt. A replacement goes through these steps before any XML changes:
 * positions are clamped or checked, object characters are stripped, the text is validated and
 * whole fields are resolved. The edits are then applied to each mirror copy where its text
 * matches, and then to this story, and the owning part is marked changed.
 */
#include "word/story/Story.h"

#include <algorithm>
#include <optional>

#include "word/EngineError.h"
#include "word/package/Package.h"
#include "word/story/FieldSpan.h"
#include "word/story/ReplacementText.h"
#include "word/story/Revisions.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {

Story::Story(const StoryContext& context, StoryKind kind, Part* part, pugi::xml_node root)
    : mContext(context), mKind(kind), mPart(part), mRoot(root) {}

Story::~Story() = default;

std::unique_ptr<Story> Story::makeScratch(const StoryContext& context) {
    auto tree = std::make_unique<pugi::xml_document>();
    pugi::xml_node body = tree->append_child("w:body");
    body.append_attribute("xmlns:w") = xml::kWordMlUri;
    body.append_child("w:p");
    // The single empty paragraph builds to one paragraph mark, which build drops for scratch
    // stories, so a new scratch story's text is empty.
    return makeDetached(context, StoryKind::Scratch, std::move(tree));
}

std::unique_ptr<Story> Story::makeDetached(const StoryContext& context, StoryKind kind,
                                           std::unique_ptr<pugi::xml_document> tree) {
    // The root is taken before the tree moves into the story; the document stays where it was
    // allocated, so the node remains valid while mTree owns it.
    pugi::xml_node root = tree->document_element();
    auto story = std::make_unique<Story>(context, kind, nullptr, root);
    story->mTree = std::move(tree);
    return story;
}

void Story::build() const {
    if (mBuilt) return;
    auto data = std::make_unique<TextMap>(buildTextMap(mRoot, mKind));
    // A scratch story drops its final mark from both the segments and the text, so
    // setPlainText(u"ab") reads back as "ab" rather than "ab\r".
    if (mKind == StoryKind::Scratch && !data->segments.empty() &&
        data->segments.back().kind == Segment::Kind::ParaMark) {
        data->segments.pop_back();
        data->text.pop_back();
    }
    mData = std::move(data);
    mBuilt = true;
}

const std::u16string& Story::text() const {
    build();
    return mData->text;
}

const std::vector<Segment>& Story::segments() const {
    build();
    return mData->segments;
}

const std::vector<Marker>& Story::markers() const {
    build();
    return mData->markers;
}

const std::vector<find::TextObject>& Story::objects() const {
    build();
    return mData->objects;
}

const Segment* Story::segmentAt(uint32_t pos) const {
    build();
    const auto& segs = mData->segments;
    // The first segment starting after pos is found; only the segment before it can hold pos. With
    // segments {0,len 3} and {3,len 2}, pos 4 lands in the second, and pos 5 returns nullptr.
    auto it = std::upper_bound(segs.begin(), segs.end(), pos, [](uint32_t p, const Segment& s) { return p < s.start; });
    if (it == segs.begin()) return nullptr;
    --it;
    if (pos >= it->start + it->length) return nullptr;
    return &*it;
}

std::u16string Story::displayText(int32_t start, int32_t end) const {
    const std::u16string& t = text();
    // Out-of-range or reversed bounds give an empty result rather than an error: with length 10,
    // (8, 3) becomes (8, 8).
    start = std::clamp<int32_t>(start, 0, static_cast<int32_t>(t.size()));
    end = std::clamp<int32_t>(end, start, static_cast<int32_t>(t.size()));
    std::u16string out;
    out.reserve(static_cast<size_t>(end - start));
    for (int32_t i = start; i < end; ++i) {
        // Each U+0007 widens to two units, so the output can be longer than end - start and the
        // reserve is only a lower bound.
        if (t[static_cast<size_t>(i)] == u'\a')
            out += u"\r\a";
        else
            out.push_back(t[static_cast<size_t>(i)]);
    }
    return out;
}

bool Story::exceptionsOnly() const {
    // A scratch story is never limited to exceptions, whatever the document's restriction.
    return revisions().exceptionsOnly() && mKind != StoryKind::Scratch;
}

std::pair<uint32_t, uint32_t> Story::firstWindow(uint32_t start, uint32_t end) const {
    std::pair<uint32_t, uint32_t> w;
    // walkWindows builds the map, so mData is valid below even when no window exists.
    if (walkWindows(start, end).next(w)) return w;
    end = std::min<uint32_t>(end, static_cast<uint32_t>(mData->text.size()));
    return {end, end};
}

Story::WindowWalk::WindowWalk(const Story& story, uint32_t start, uint32_t end, bool exceptionsOnly)
    : mSplits((story.build(), story.mData->splits)),
      mUnmatchable(story.mData->unmatchable),
      mAt(start),
      mEnd(std::min<uint32_t>(end, static_cast<uint32_t>(story.mData->text.size()))) {
    // windows() passes false here, so computing the list cannot recurse back into this branch.
    if (exceptionsOnly && story.exceptionsOnly()) {
        mListed = story.windows(start, end);
        mUsesList = true;
        return;
    }
    // The first split strictly after start is used, so a split exactly at start yields no empty
    // window; mUnmatched is the first unmatchable position at or after start.
    mSplit = static_cast<size_t>(std::upper_bound(mSplits.begin(), mSplits.end(), start) - mSplits.begin());
    mUnmatched =
        static_cast<size_t>(std::lower_bound(mUnmatchable.begin(), mUnmatchable.end(), start) - mUnmatchable.begin());
}

bool Story::WindowWalk::next(std::pair<uint32_t, uint32_t>& window) {
    if (mUsesList) {
        if (mNext == mListed.size()) return false;
        window = mListed[mNext++];
        return true;
    }
    while (mAt < mEnd) {
        const uint32_t a = mAt;
        // Each window ends at the next split below mEnd, else at mEnd. Splits {5,9} over [2,7)
        // give (2,5), then (5,7).
        const uint32_t b = (mSplit < mSplits.size() && mSplits[mSplit] < mEnd) ? mSplits[mSplit] : mEnd;
        mAt = b;
        if (mSplit < mSplits.size()) ++mSplit;
        // A split equal to the previous boundary gives an empty window, which is skipped.
        if (b <= a) continue;
        if (b == a + 1) {
            // A window of one unmatchable character holds nothing to find.
            while (mUnmatched < mUnmatchable.size() && mUnmatchable[mUnmatched] < a) ++mUnmatched;
            if (mUnmatched < mUnmatchable.size() && mUnmatchable[mUnmatched] == a) continue;
        }
        window = {a, b};
        return true;
    }
    return false;
}

std::vector<std::pair<uint32_t, uint32_t>> Story::windows(uint32_t start, uint32_t end) const {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // With false, the walk always splits by barriers here; the cut to granted ranges follows
    // below.
    WindowWalk walk(*this, start, end, false);
    for (std::pair<uint32_t, uint32_t> w; walk.next(w);) out.push_back(w);
    if (exceptionsOnly()) {
        // Only what the document lets everyone edit is searched for replacing.
        std::vector<std::pair<uint32_t, uint32_t>> cut;
        auto granted = everyoneRanges(mData->markers, *mData->names);
        for (auto [a, b] : out)
            for (auto [g, h] : granted)
                if (std::max(a, g) < std::min(b, h)) cut.emplace_back(std::max(a, g), std::min(b, h));
        out = std::move(cut);
    }
    return out;
}

void Story::markChanged() {
    if (mPart) mPart->markChanged();
}

void Story::setPlainText(std::u16string_view text) {
    replace(0, length(), text);
}

int32_t Story::replace(int32_t start, int32_t end, std::u16string_view input, bool wholeField) {
    const std::u16string& t = this->text();
    start = std::clamp<int32_t>(start, 0, static_cast<int32_t>(t.size()));
    end = std::clamp<int32_t>(end, start, static_cast<int32_t>(t.size()));
    // The returned length is that of the text after object characters are removed, not of the
    // input.
    std::u16string text = withoutObjectCharacters(input);
    validateReplacement(text, mKind);
    std::vector<Edit> edits{{start, end, text, wholeField}};
    // fieldsOf throws before any mirror or XML is touched when a field cannot go whole.
    std::vector<FieldSpan> fields = fieldsOf(edits);
    editMirrors(edits);
    applyEdits(edits, fields);
    markChanged();
    return static_cast<int32_t>(text.size());
}

void Story::replaceMany(std::vector<Edit> edits, bool unread) {
    if (edits.empty()) return;
    const std::u16string& t = text();
    int32_t last = 0;
    for (Edit& e : edits) {
        // A start below the previous end throws, while touching spans such as (0,2) and (2,4)
        // pass. The first edit's start must not be negative, since last begins at 0.
        if (e.start < last || e.end < e.start || e.end > static_cast<int32_t>(t.size()))
            throw EngineError(kErrGeneric, "Overlapping or out-of-order replacements.");
        last = e.end;
        dropObjectCharacters(e.text);
        validateReplacement(e.text, mKind);
    }
    std::vector<FieldSpan> fields = fieldsOf(edits);
    // This shortcut comes after validation and field resolution, so bad input still throws.
    // Nothing is edited and the part is not marked changed.
    if (unread && changesOnlyText(edits)) return;
    editMirrors(edits);
    applyEdits(edits, fields);
    markChanged();
}

std::vector<FieldSpan> Story::fieldsOf(const std::vector<Edit>& edits) const {
    std::vector<FieldSpan> out(edits.size());
    const xml::TagNames& names = *mData->names;
    std::optional<FieldLocator> locator;
    for (size_t i = 0; i < edits.size(); ++i) {
        if (!edits[i].wholeField) continue;
        // The locator is built on the current map only when the first whole-field edit appears.
        if (!locator) locator.emplace(*mData, names);
        out[i] = locator->at(static_cast<uint32_t>(edits[i].start), static_cast<uint32_t>(edits[i].end));
    }
    return out;
}

void Story::rebuildAfter(const std::vector<std::pair<size_t, size_t>>& touched) {
    // The version moves on even when the rebuild below fails.
    ++mVersion;
    // Unbuilt until the rebuild succeeds, so a failure (a tree nested too deep) leaves no stale map.
    bool had = mBuilt;
    mBuilt = false;
    // A partial rebuild needs an existing map; otherwise the next reader builds the whole map.
    if (had && rebuildBlocks(*mData, mRoot, mKind, touched)) mBuilt = true;
}

void Story::editMirrors(const std::vector<Edit>& edits) {
    if (mMirrors.empty()) return;
    const std::u16string& t = text();
    for (pugi::xml_node m : mMirrors) {
        // The temporary story builds its own map over the mirror's XML and edits it directly.
        Story mirror(mContext, StoryKind::TextBox, mPart, m);
        const std::u16string& mt = mirror.text();
        // When the whole texts are equal, every edit applies. Otherwise an edit applies only where
        // the mirror's characters in its span equal this story's.
        bool same = mt == t;
        // Read before any edit of the copy removes the field characters it walks.
        const xml::TagNames& names = *mirror.mData->names;
        std::optional<FieldLocator> fields;
        if (std::any_of(edits.begin(), edits.end(), [](const Edit& e) { return e.wholeField; }))
            fields.emplace(*mirror.mData, names);
        // Edits are applied from last to first, so earlier positions stay valid. Replacing (8,9)
        // before (2,4) leaves position 2 where it was.
        for (size_t i = edits.size(); i-- > 0;) {
            const Edit& e = edits[i];
            auto len = static_cast<size_t>(e.end - e.start);
            if (!same && (static_cast<size_t>(e.end) > mt.size() ||
                          mt.compare(static_cast<size_t>(e.start), len, t, static_cast<size_t>(e.start), len) != 0))
                continue;
            if (!e.wholeField) {
                mirror.edit(e.start, e.end, e.text);
                continue;
            }
            // A copy whose field cannot go whole keeps it, as a copy whose text differs keeps its text.
            try {
                FieldSpan field = fields->at(static_cast<uint32_t>(e.start), static_cast<uint32_t>(e.end));
                mirror.edit(e.start, e.end, e.text, &field);
            } catch (const EngineError&) {
            }
        }
    }
}

}  // namespace tarnwick::word
