#pragma once
// word/story: the stories of a document — the text map (TextMap.h) that turns
// XML into the text Word shows, the edit (StoryEdit.cpp) that turns a
// replacement back into XML, and the helpers both share.
//
// A story: one run of text as Word shows it (main text, a header, a footer,
// a text box, a field code, or the detached scratch story), with a map from
// every character back to its place in the XML.
//
// Text: '\r' paragraph mark, '\t' tab, '\v' line break, '\f' page break and
// the mark of a paragraph that ends a section, U+000E column break, U+001E
// non-breaking hyphen, U+001F optional hyphen, U+0001 inline object, U+0002
// note reference, U+0005 comment reference, '(' symbol character, U+0007 the
// end of a table cell or row (Range.Text shows it as "\r\a"). Field results
// are text, field codes are not (except in a field-code story); deleted
// tracked text and hidden text are not in the story. Positions count UTF-16
// code units.
//
// No match may cross a barrier: table cell and row ends, section marks,
// field characters and the edges of w:fldSimple and w:hyperlink (a match
// lies outside a field or inside one field's result, never half in), hidden
// text, and the edges of block-level wrappers (content controls, custom XML)
// and of tables. A section mark is a match of its own only (^b, ^12).
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/story/TextMap.h"

namespace tarnwick::word {

namespace find {
class SearchTimeBudget;
}
class Part;
class Range;
class Revisions;
struct FieldSpan;

// What the stories of one document share, handed down by the document that
// makes them, so that a story never reaches up to its document: the revision
// settings its edits follow (tracked or not, limited to the exceptions of a
// restricted document, the author and time recorded) and the time budget
// every search in the document draws on.
struct StoryContext {
    Revisions* revisions;
    find::SearchTimeBudget* searchBudget;
};

class Story {
public:
    // A story over XML owned by a part of the document.
    Story(const StoryContext& context, StoryKind kind, Part* part, pugi::xml_node root);
    // The detached scratch story: one empty paragraph in a private tree.
    static std::unique_ptr<Story> makeScratch(const StoryContext& context);
    // A plain-text document's body, built from lines (see PlainText.h).
    static std::unique_ptr<Story> makeDetached(const StoryContext& context, StoryKind kind,
                                               std::unique_ptr<pugi::xml_document> tree);
    ~Story();
    Story(const Story&) = delete;
    Story& operator=(const Story&) = delete;

    // The search time all find calls in the story's document share.
    find::SearchTimeBudget& searchTimeBudget() const { return *mContext.searchBudget; }
    StoryKind kind() const { return mKind; }
    // The part whose XML the story edits (nullptr for detached stories).
    Part* part() const { return mPart; }
    // The container element: w:body, w:hdr, w:ftr, w:txbxContent, or the
    // begin w:fldChar of a field-code story.
    pugi::xml_node root() const { return mRoot; }
    // For a text box: the run-level element that anchors it (mc:AlternateContent,
    // w:drawing or w:pict); empty otherwise.
    pugi::xml_node anchor() const { return mAnchor; }
    void setAnchor(pugi::xml_node anchor) { mAnchor = anchor; }
    // Other copies of the same text (the VML fallback of a text box): every
    // edit of this story is applied to each mirror whose text matches.
    void addMirror(pugi::xml_node txbxContent) { mMirrors.push_back(txbxContent); }
    const std::vector<pugi::xml_node>& mirrors() const { return mMirrors; }

    // The text as Range.Text shows it, except that a cell or row end is one
    // U+0007 (one position); see displayText for Word's "\r\a".
    const std::u16string& text() const;
    int32_t length() const { return static_cast<int32_t>(text().size()); }
    // Range.Text of [start, end): each cell or row end shown as "\r\a".
    std::u16string displayText(int32_t start, int32_t end) const;

    const std::vector<Segment>& segments() const;
    const std::vector<Marker>& markers() const;
    // Note references, section marks and whole fields, which the text alone does not tell apart.
    const std::vector<find::TextObject>& objects() const;
    // The segment holding position pos (nullptr past the end).
    const Segment* segmentAt(uint32_t pos) const;

    // Windows [from, to) inside [start, end) that no barrier cuts and that
    // hold no unmatchable character, in order; in a document that limits
    // edits to exceptions (Revisions::limitToExceptions), only their parts
    // inside those exceptions.
    std::vector<std::pair<uint32_t, uint32_t>> windows(uint32_t start, uint32_t end) const;
    // The first of those windows ({end, end} when there is none).
    std::pair<uint32_t, uint32_t> firstWindow(uint32_t start, uint32_t end) const;
    // Those windows one at a time, without a list of them where the document
    // lets everyone edit it all. The story must not change while it walks.
    class WindowWalk {
    public:
        WindowWalk(const Story& story, uint32_t start, uint32_t end, bool exceptionsOnly);
        // The next window; false when there is none.
        bool next(std::pair<uint32_t, uint32_t>& window);

    private:
        const std::vector<uint32_t>& mSplits;
        const std::vector<uint32_t>& mUnmatchable;
        uint32_t mAt, mEnd;
        size_t mSplit = 0, mUnmatched = 0;                   // the next split and unmatchable character to pass
        std::vector<std::pair<uint32_t, uint32_t>> mListed;  // where only exceptions are searched
        size_t mNext = 0;
        bool mUsesList = false;
    };
    WindowWalk walkWindows(uint32_t start, uint32_t end) const { return WindowWalk(*this, start, end, true); }

    // Replaces [start, end) by text, editing the XML: the new text takes the
    // run formatting of the first replaced character, zero-width markers
    // inside the span stay (at its end, in order), runs outside the span are
    // untouched, control characters become their elements, '\r' (or '\n')
    // splits the paragraph (the new paragraph copies the w:pPr), a deleted
    // paragraph mark joins two paragraphs. Marks that cannot be deleted
    // (cell/row ends, section marks, a story's last mark) are kept.
    // Object characters (U+0001, U+0002, U+0005) in the text are not inserted:
    // the objects they stand for are never deleted by a replacement.
    // Throws EngineError (kErrBadValue) for characters a document cannot
    // hold; the XML is then unchanged. Returns the length of the inserted text.
    //
    // wholeField: [start, end) is a whole field as ^d finds it (FieldSpan.h);
    // the field's begin, code, result and end all give way to the text, which
    // takes the formatting of the field's first result run. Throws EngineError
    // (kErrBadValue), the XML unchanged, when the field cannot go whole.
    int32_t replace(int32_t start, int32_t end, std::u16string_view text, bool wholeField = false);

    // Several replacements at once, in increasing, non-overlapping order
    // (positions in the current text); the text is rebuilt once. unread:
    // nothing reads the story again (see Find::storyUnreadAfter); when every
    // replacement would change only the text inside one text element, they
    // are checked as always and then left unmade.
    struct Edit {
        int32_t start;
        int32_t end;
        std::u16string text;
        bool wholeField = false;
    };
    void replaceMany(std::vector<Edit> edits, bool unread = false);

    // Whether plain replacements inside one text element take the short way
    // (DirectEdit.cpp); tests turn it off to compare with the general edit.
    static void allowDirectEdits(bool allowed);

    // Rebuilds the text and map from the XML (after an outside edit of the XML).
    void invalidate() {
        rebuildLater();
        ++mOutsideEdits;
    }
    // Moves on with every edit (so a Find knows whether its last hit still stands).
    uint64_t version() const { return mVersion; }
    // Moves on only with invalidate. The story's own replacements never add,
    // remove or re-create a drawing and never move one into deleted content
    // (objects are never deleted, and the nodes around a replacement are
    // moved, not copied), so what a walk for drawings found stands across them.
    uint64_t outsideEdits() const { return mOutsideEdits; }

    // Whole-text helpers for detached stories (the scratch story keeps no
    // final paragraph mark, so its text is exactly what was set).
    void setPlainText(std::u16string_view text);

    // The private tree of a detached story (nullptr otherwise).
    pugi::xml_document* detachedTree() const { return mTree.get(); }

private:
    void build() const;
    void rebuildLater() {
        mBuilt = false;
        ++mVersion;
    }
    // After the story's own edits: the blocks they touched (blocksTouched on the
    // map before them) are built again now when that can be done, the whole map later otherwise.
    void rebuildAfter(const std::vector<std::pair<size_t, size_t>>& touched);
    // Edits are limited to the ranges a restricted document grants everyone.
    bool exceptionsOnly() const;
    // One replacement on the current map (see StoryEdit.cpp); field: the whole field it replaces.
    void edit(int32_t start, int32_t end, std::u16string_view text, const FieldSpan* field = nullptr);
    // The fields the whole-field edits replace (empty spans for the others);
    // throws before any XML changes when one cannot go whole.
    std::vector<FieldSpan> fieldsOf(const std::vector<Edit>& edits) const;
    void editMirrors(const std::vector<Edit>& edits);
    // Makes the edits (checked, in order; fields as fieldsOf gives them): each the
    // short way where it allows it, the rest by the general edit (DirectEdit.cpp).
    void applyEdits(const std::vector<Edit>& edits, const std::vector<FieldSpan>& fields);
    std::vector<size_t> directSegments(const std::vector<Edit>& edits) const;
    // Whether every edit takes the short way: each changes only the text inside one text element.
    bool changesOnlyText(const std::vector<Edit>& edits) const;
    void markChanged();

    Revisions& revisions() const { return *mContext.revisions; }

    StoryContext mContext;
    StoryKind mKind;
    Part* mPart;
    pugi::xml_node mRoot;
    pugi::xml_node mAnchor;
    std::vector<pugi::xml_node> mMirrors;
    std::unique_ptr<pugi::xml_document> mTree;

    mutable bool mBuilt = false;
    uint64_t mVersion = 0;
    uint64_t mOutsideEdits = 0;
    mutable std::unique_ptr<TextMap> mData;
};

}  // namespace tarnwick::word
