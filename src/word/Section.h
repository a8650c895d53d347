#pragma once
// Word's Section with its headers and footers. Every section has three
// headers and three footers: 1 primary ("default"), 2 first page ("first"),
// 3 even pages ("even"). A kind the section does not reference is an empty
// story that is never written to the file.
#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "word/Range.h"

namespace tarnwick::word {

class Document;
class Story;

constexpr int wdHeaderFooterPrimary = 1;
constexpr int wdHeaderFooterFirstPage = 2;
constexpr int wdHeaderFooterEvenPages = 3;

class HeaderFooter {
public:
    HeaderFooter(Document& document, Story* story) : mDocument(&document), mStory(story) {}
    // The story's whole range; an empty detached story when the section does not reference one.
    word::Range Range();
    bool Exists() const { return mStory != nullptr; }
    Story* story() const { return mStory; }

private:
    Document* mDocument;
    Story* mStory;  // nullptr: the section has no such header or footer
};

class HeadersFooters {
public:
    int Count() const { return 3; }
    // 1-based; throws EngineError (kErrNoSuchMember) outside 1..3.
    HeaderFooter& Item(int index);
    HeaderFooter& operator()(int index) { return Item(index); }

private:
    friend class Section;
    std::vector<HeaderFooter> mItems;
};

class Section {
public:
    Section(Document& document, pugi::xml_node sectPr);

    HeadersFooters& Headers() { return mHeaders; }
    HeadersFooters& Footers() { return mFooters; }

    // w:formProt of the section (absent or on: protected). The engine does
    // not enforce form protection, so a change only reaches the file when it
    // is still in force at save time; set back to its first value, the XML
    // stays as it was.
    bool ProtectedForForms() const { return mProtected; }
    void ProtectedForForms(bool value) { mProtected = value; }
    // Writes a changed ProtectedForForms into the section's properties (on save).
    void applyPending();

    pugi::xml_node sectPr() const { return mSectPr; }

private:
    Document* mDocument;
    pugi::xml_node mSectPr;
    HeadersFooters mHeaders;
    HeadersFooters mFooters;
    bool mOriginalProtected = true;
    bool mProtected = true;
};

}  // namespace tarnwick::word
