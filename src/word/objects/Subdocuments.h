#pragma once
// Word's Subdocuments of a master document: the w:subDoc elements of the main
// story, each pointing through an external subDocument relationship to a
// document file of its own (a path relative to the master's folder, or a
// file:/// address). A sub-document is opened when its range is first asked
// for and written back to its own file by Save.
//
// The main story never holds the sub-documents' text here, so Expanded only
// records the setting.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "word/Range.h"

namespace tarnwick::word {

class Document;
class Revisions;

class Subdocuments {
public:
    // Each sub-document opens with the given passwords, as the master did:
    // sub-documents of one master are usually protected alike.
    explicit Subdocuments(Document& master, std::u16string openPassword = u"", std::u16string writePassword = u"");
    ~Subdocuments();
    Subdocuments(const Subdocuments&) = delete;
    Subdocuments& operator=(const Subdocuments&) = delete;

    int Count() const { return static_cast<int>(mPaths.size()); }
    bool Expanded() const { return mExpanded; }
    void Expanded(bool value) { mExpanded = value; }

    // The file of sub-document i (1-based).
    const std::filesystem::path& Path(int index) const;
    // The sub-document itself, opened on first use. Throws EngineError when it
    // cannot be opened, or when it is the master document itself.
    Document& Item(int index);
    // Subdocuments(i).Range: the sub-document's main story.
    word::Range Range(int index);

private:
    std::filesystem::path mMasterPath;
    const Revisions* mMasterRevisions;
    std::vector<std::filesystem::path> mPaths;
    std::vector<std::unique_ptr<Document>> mOpened;
    bool mExpanded = false;
    std::u16string mOpenPassword;
    std::u16string mWritePassword;
};

// A relationship target of a sub-document as a file path (percent escapes
// decoded; relative targets resolved against the master's folder).
std::filesystem::path subdocumentPath(const std::filesystem::path& masterPath, std::string_view target);

}  // namespace tarnwick::word
