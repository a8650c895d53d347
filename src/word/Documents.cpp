/*
 * Keeps each opened document in a vector of owning pointers, so a reference returned by Open stays
 * valid while the vector grows, until a Close erases that document. Both Open overloads end in one
 * construction of a Document, and both Close overloads call close on a document before dropping
 * it.
 */
#include "word/Documents.h"

#include "base/Utf.h"
#include "word/EngineError.h"

namespace tarnwick::word {

Document& Documents::Open(const std::u16string& FileName, const std::u16string& PasswordDocument,
                          const std::u16string& writePasswordDocument) {
    return Open(std::filesystem::path(text::toUtf8(FileName)), PasswordDocument, writePasswordDocument);
}

Document& Documents::Open(const std::filesystem::path& FileName, const std::u16string& PasswordDocument,
                          const std::u16string& writePasswordDocument) {
    mDocuments.push_back(std::make_unique<Document>(FileName, PasswordDocument, writePasswordDocument));
    return *mDocuments.back();
}

void Documents::Close(int SaveChanges) {
    // Any value other than wdDoNotSaveChanges saves every document that is not closed and not
    // read-only, before all are closed.
    if (SaveChanges != wdDoNotSaveChanges)
        for (auto& d : mDocuments)
            if (!d->isClosed() && !d->ReadOnly()) d->Save();
    for (auto& d : mDocuments) d->close();
    mDocuments.clear();
}

void Documents::Close(Document& document) {
    for (auto it = mDocuments.begin(); it != mDocuments.end(); ++it) {
        // Matches by address; a document not held here is left alone and nothing is thrown.
        if (it->get() == &document) {
            (*it)->close();
            mDocuments.erase(it);
            return;
        }
    }
}

Document& Documents::Item(int index) {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    // Index 1 is the first element.
    return *mDocuments[static_cast<size_t>(index - 1)];
}

}  // namespace tarnwick::word
