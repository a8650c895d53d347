#pragma once
// Word's Documents collection: opening and closing documents.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "word/Document.h"

namespace tarnwick::word {

class Documents {
public:
    // Opens a document and returns it; never asks anything. Throws
    // EngineError: damaged file, wrong open password, unsupported format
    // (the description names it), file missing or unreadable.
    Document& Open(const std::u16string& FileName, const std::u16string& PasswordDocument = u"",
                   const std::u16string& writePasswordDocument = u"");
    // The same for a path as the file system names it, byte for byte (a
    // file name need not be UTF-8).
    Document& Open(const std::filesystem::path& FileName, const std::u16string& PasswordDocument = u"",
                   const std::u16string& writePasswordDocument = u"");
    // Closes every open document; SaveChanges 0 (wdDoNotSaveChanges) only.
    void Close(int SaveChanges = wdDoNotSaveChanges);
    // Closes one document without saving and forgets it.
    void Close(Document& document);
    int Count() const { return static_cast<int>(mDocuments.size()); }
    // 1-based.
    Document& Item(int index);

private:
    std::vector<std::unique_ptr<Document>> mDocuments;
};

}  // namespace tarnwick::word
