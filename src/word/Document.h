#pragma once
// Word's Document over a file: a Word package (.docx .docm .dotx .dotm,
// Transitional or Strict) or a plain-text document (.txt .ans .asc).
//
// Beyond Word's members it gives the document objects (shapes, hyperlinks,
// bookmarks, fields, properties ...) what they work on: the package and its
// parts, the stories by kind, field-code stories and the scratch story.
#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/BeforeReplace.h"
#include "word/Range.h"
#include "word/Section.h"
#include "word/find/SearchTimeBudget.h"
#include "word/story/Revisions.h"
#include "word/story/Story.h"

namespace tarnwick {
class DeferredFolderSync;
}

namespace tarnwick::word {

class Package;
class Part;
class PlainText;
struct ShapeScan;

namespace crypto {
class EncryptionContext;
}

constexpr int wdDoNotSaveChanges = 0;
constexpr int wdSaveChanges = -1;

// Where a document came from and how it is written back.
enum class DocumentFormat { Package, PlainText };

class Document {
public:
    // Opens the file (see Documents::Open). Throws EngineError.
    Document(const std::filesystem::path& path, std::u16string_view passwordDocument,
             std::u16string_view writePasswordDocument);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // --- Word's members --------------------------------------------------------
    bool ReadOnly() const { return mReadOnly; }
    // Writes the document back over its file (atomic replace, permission bits
    // kept). Throws EngineError (kErrReadOnly for a read-only document,
    // kErrSaveFailed otherwise; the file is then unchanged). With folderSync
    // the folder's flush is left to its owner (see DeferredFolderSync).
    //
    // A document with no change since it was opened is not written at all:
    // its file, inode and times stay as they were.
    void Save(DeferredFolderSync* folderSync = nullptr, const BeforeReplace& beforeReplace = {});
    // True while nothing has changed since the document was opened: no part
    // of a package marked for writing (pending section settings applied
    // first), or a plain-text document whose text would be written back as
    // the bytes it has.
    bool Saved();
    // The main story (Range.End = its end, the final paragraph mark included).
    word::Range Range();
    word::Range Range(int32_t start, int32_t end);
    // 1-based. Section 1 is the one closed by the first paragraph-level
    // w:sectPr, else the body's w:sectPr. Throws EngineError outside 1..Count.
    Section& Sections(int index);
    int SectionsCount();
    const std::filesystem::path& FullName() const { return mPath; }

    // --- the engine's view ---------------------------------------------------
    // The file's bytes as they were read when the document was opened (an
    // encrypted document's encrypted bytes), kept from that one read.
    std::string_view fileBytes() const;
    DocumentFormat format() const { return mFormat; }
    // The package (nullptr for a plain-text document).
    Package* package() const { return mPackage.get(); }
    // The main part's name ("word/document.xml"); "" for plain text.
    const std::string& mainPartName() const { return mMainPart; }
    // The parsed XML of a part; throws EngineError when absent or malformed.
    pugi::xml_document& partXml(std::string_view partName);
    // Marks a part for writing on save.
    void markPartChanged(std::string_view partName);
    // The part of a relationship of the main part by its id (nullptr when external/absent).
    Part* relatedPart(std::string_view sourcePart, std::string_view relationshipId);

    Story& mainStory();
    // The story of a header or footer part (created on first use; one per part).
    Story& partStory(std::string_view partName, StoryKind kind);
    // Every story of a kind that exists so far plus, for TextBox, every text
    // box of the main part, the headers and the footers, in document order.
    std::vector<Story*> stories(StoryKind kind);
    // Text boxes whose anchor lies in the given part, in document order.
    std::vector<Story*> textBoxStories(std::string_view partName);
    // The code of a complex field: the begin w:fldChar (its run's child) of that field.
    Story& fieldCodeStory(pugi::xml_node beginFldChar);
    // The detached scratch story (never saved); the same story on every call.
    Story& scratchStory();
    // An empty detached story (a header, footer or text frame the document
    // does not have): the same story on every call while nothing has been
    // written into it.
    Story& emptyStory();

    // Whether and how edits of the text stories are recorded as tracked changes.
    Revisions& revisions() { return mRevisions; }

    // The drawings the shape lists last found (Shapes.h keeps it current).
    std::unique_ptr<ShapeScan>& shapeScan() { return mShapeScan; }

    // The search time all find calls on this document share.
    find::SearchTimeBudget& searchTimeBudget() { return mSearchTimeBudget; }

    // True when the main part uses the Strict namespaces.
    bool isStrict() const { return mStrict; }
    // The prefix (with colon) of WordprocessingML in the main part ("w:").
    const std::string& wPrefix() const { return mWPrefix; }

    // Closes the document (no save). Further use is an error.
    void close();
    bool isClosed() const { return mClosed; }

    // Bytes of the document as it would be saved (tests and tools).
    std::string serialise();
    // No part marked for writing (pending section settings applied first).
    bool packageUnchanged();

private:
    void openPackage(std::string bytes, std::u16string_view passwordDocument,
                     std::u16string_view writePasswordDocument);
    void openPlainText(const std::string& bytes);
    void findSections();
    void discoverTextBoxes(std::string_view partName, StoryKind hostKind);
    void ensureOpen() const;
    // What every story of this document shares (see Story.h).
    StoryContext storyContext() { return {&mRevisions, &mSearchTimeBudget}; }

    std::filesystem::path mPath;
    DocumentFormat mFormat = DocumentFormat::Package;
    bool mReadOnly = false;
    bool mClosed = false;
    bool mStrict = false;
    std::string mWPrefix = "w:";
    std::unique_ptr<Package> mPackage;
    std::unique_ptr<crypto::EncryptionContext> mEncryption;
    std::unique_ptr<PlainText> mPlainText;
    // The file as read, where the package does not hold it (plain text, encrypted).
    std::string mFileBytes;
    std::string mMainPart;

    std::unique_ptr<Story> mMain;
    std::vector<std::unique_ptr<Story>> mStories;  // headers, footers, text boxes, codes
    std::vector<std::string> mTextBoxPartsScanned;
    std::unique_ptr<Story> mScratch;
    std::vector<std::unique_ptr<Story>> mEmpty;
    std::u16string mEmptyText;  // the text of a fresh empty story
    std::vector<std::unique_ptr<Section>> mSections;
    bool mSectionsFound = false;
    find::SearchTimeBudget mSearchTimeBudget;
    Revisions mRevisions;
    std::unique_ptr<ShapeScan> mShapeScan;
};

}  // namespace tarnwick::word
