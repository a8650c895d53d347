/*
 * Opens a file as either a Word package, possibly inside an encrypted compound file, or as plain
 * text, and decides whether it is read-only. It then hands out stories on demand: the main story,
 * header and footer stories, text boxes, field codes, a scratch story and empty stories, each
 * cached so that later calls get the same object. Sections are found once, on first request.
 * Saving serialises the document and atomically replaces the file, but only when something
 * changed. Every public entry first calls ensureOpen, and close() drops all of this state.
 */
#include "word/Document.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/AtomicFile.h"
#include "base/DocumentFormats.h"
#include "base/TextCompare.h"
#include "word/DocumentFile.h"
#include "word/EngineError.h"
#include "word/PlainText.h"
#include "word/crypto/OfficeCrypto.h"
#include "word/objects/Shapes.h"
#include "word/package/Package.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

// Only the file name, without its folder, goes into the error messages that quote it.
std::string displayName(const std::filesystem::path& p) {
    return p.filename().string();
}

}  // namespace

Document::Document(const std::filesystem::path& path, std::u16string_view passwordDocument,
                   std::u16string_view writePasswordDocument)
    : mPath(path) {
    // fileFormatOf yields null for an extension it does not know, so both branches test the
    // pointer; the error names the lowered extension, so "a.PDF" reads ".pdf files" and a path
    // without an extension reads "no extension".
    const FileFormat* format = fileFormatOf(path);
    if (format && format->opening == DocumentOpening::Package) {
        mFormat = DocumentFormat::Package;
        openPackage(readDocumentFile(path), passwordDocument, writePasswordDocument);
    } else if (format && format->opening == DocumentOpening::PlainText) {
        mFormat = DocumentFormat::PlainText;
        // The plain-text bytes are kept because fileBytes() returns them; a package's source bytes
        // are held by the Package itself.
        mFileBytes = readDocumentFile(path);
        openPlainText(mFileBytes);
    } else {
        const std::string ext = text::lowerAscii(path.extension().string());
        throw EngineError(kErrOpenFailed,
                          "The document " + displayName(path) + " is in a format the engine cannot open (" +
                              (ext.empty() ? std::string("no extension") : ext + " files") +
                              "); it opens Word documents (" + extensionsOpenedAs(DocumentOpening::Package) +
                              ") and text documents (" + extensionsOpenedAs(DocumentOpening::PlainText) + ").");
    }
    // A file this process may not write is read-only as well; openPackage may already have set the
    // flag from a write reservation.
    if (::access(path.c_str(), W_OK) != 0) mReadOnly = true;
}

Document::~Document() = default;

void Document::openPackage(std::string bytes, std::u16string_view passwordDocument,
                           std::u16string_view writePasswordDocument) {
    // An encrypted document is a compound file: the package is decrypted with the open password,
    // the encrypted bytes stay for fileBytes(), and the context is kept so that serialise() can
    // encrypt again.
    if (crypto::isCompoundFile(bytes)) {
        crypto::DecryptedPackage plain = crypto::decryptPackage(bytes, passwordDocument);
        mEncryption = std::move(plain.context);
        mFileBytes = std::move(bytes);
        bytes = std::move(plain.packageBytes);
    }
    mPackage = Package::fromBytes(std::move(bytes));
    // Revisions is bound to the package before the settings part below feeds it its settings.
    mRevisions = Revisions(mPackage.get());
    mMainPart = mPackage->mainPartName();
    pugi::xml_node root = partXml(mMainPart).document_element();
    // The WordprocessingML prefix comes from the root's namespace declarations: a default xmlns
    // gives "", and xmlns:x gives "x:". When several declarations name WordprocessingML, the last
    // one wins; the Strict URI also sets mStrict.
    for (pugi::xml_attribute a : root.attributes()) {
        std::string_view v = a.value(), n = a.name();
        if (!xml::isWordMlUri(v)) continue;
        if (v == xml::kWordMlStrictUri) mStrict = true;
        if (n == "xmlns")
            mWPrefix = "";
        else if (n.substr(0, 6) == "xmlns:")
            mWPrefix = std::string(n.substr(6)) + ":";
    }
    // A main part whose root is not "document", or has no body under the found prefix, is refused
    // as damaged.
    if (xml::localName(root.name()) != "document" || !root.child((mWPrefix + "body").c_str()))
        throw EngineError(kErrOpenFailed,
                          "The document is damaged: its main part " + mMainPart + " holds no document body.");

    // A write reservation that the write password does not lift makes the document read-only.
    for (const Relationship& r : mPackage->relationships(mMainPart)) {
        // Only the first internal relationship whose type ends in "/settings" is used; both breaks
        // end the loop after it, even when its target part is absent.
        if (r.external || !xml::endsWith(r.type, "/settings")) continue;
        Part* settings = mPackage->part(Package::resolveTarget(mMainPart, r.target));
        if (!settings) break;
        pugi::xml_node s = settings->xml().document_element();
        mRevisions.setSettings(readRevisionSettings(s));
        for (pugi::xml_node c : s.children()) {
            if (c.type() == pugi::node_element && xml::localName(c.name()) == "writeProtection") {
                // Only the first writeProtection element counts; a write password that does not
                // match it makes the document read-only.
                if (!crypto::writePasswordMatches(c, writePasswordDocument)) mReadOnly = true;
                break;
            }
        }
        break;
    }
}

void Document::openPlainText(const std::string& bytes) {
    // The text's tree is taken over by a detached main story; a plain-text document has no
    // package, so mPackage stays null.
    mPlainText = std::make_unique<PlainText>(bytes);
    mMain = Story::makeDetached(storyContext(), StoryKind::Main, mPlainText->takeTree());
}

void Document::ensureOpen() const {
    // Called first by each public entry, so any use after close() throws instead of touching the
    // released parts.
    if (mClosed) throw EngineError(kErrGeneric, "The document has been closed.");
}

pugi::xml_document& Document::partXml(std::string_view partName) {
    ensureOpen();
    // For plain text there is no package, so every part name is reported as absent.
    Part* p = mPackage ? mPackage->part(partName) : nullptr;
    if (!p) throw EngineError(kErrNoSuchMember, "The document has no part " + std::string(partName) + ".");
    return p->xml();
}

void Document::markPartChanged(std::string_view partName) {
    // A part that does not exist, or a plain-text document, makes this do nothing at all.
    if (Part* p = mPackage ? mPackage->part(partName) : nullptr) p->markChanged();
}

Part* Document::relatedPart(std::string_view sourcePart, std::string_view relationshipId) {
    return mPackage ? mPackage->relatedPart(sourcePart, relationshipId) : nullptr;
}

Story& Document::mainStory() {
    ensureOpen();
    // For a package the main story is built on first use from the body element; plain text set
    // mMain when it was opened.
    if (!mMain) {
        Part* p = mPackage->part(mMainPart);
        pugi::xml_node body = p->xml().document_element().child((mWPrefix + "body").c_str());
        mMain = std::make_unique<Story>(storyContext(), StoryKind::Main, p, body);
    }
    return *mMain;
}

Story& Document::partStory(std::string_view partName, StoryKind kind) {
    ensureOpen();
    Part* p = mPackage ? mPackage->part(partName) : nullptr;
    if (!p) throw EngineError(kErrNoSuchMember, "The document has no part " + std::string(partName) + ".");
    // An existing header or footer story on the same part is returned whatever kind is asked for,
    // so each part gets one story.
    for (auto& s : mStories)
        if (s->part() == p && (s->kind() == StoryKind::Header || s->kind() == StoryKind::Footer)) return *s;
    mStories.push_back(std::make_unique<Story>(storyContext(), kind, p, p->xml().document_element()));
    return *mStories.back();
}

std::vector<Story*> Document::stories(StoryKind kind) {
    ensureOpen();
    std::vector<Story*> out;
    switch (kind) {
        case StoryKind::Main:
            out.push_back(&mainStory());
            break;
        case StoryKind::Header:
        case StoryKind::Footer:
            if (mPackage) {
                // Headers and footers are the main part's relationships whose type ends in
                // "/header" or "/footer". External targets and missing parts are skipped, and one
                // part reached by several relationships is listed once.
                const char* tail = kind == StoryKind::Header ? "/header" : "/footer";
                for (const Relationship& r : mPackage->relationships(mMainPart)) {
                    if (r.external || !xml::endsWith(r.type, tail)) continue;
                    std::string name = Package::resolveTarget(mMainPart, r.target);
                    if (!mPackage->part(name)) continue;
                    Story& s = partStory(name, kind);
                    if (std::find(out.begin(), out.end(), &s) == out.end()) out.push_back(&s);
                }
            }
            break;
        case StoryKind::TextBox: {
            if (!mPackage) break;
            // The hosts are the main part plus every header and footer part; calling stories() for
            // those kinds also creates their stories.
            std::vector<std::string> hosts{mMainPart};
            for (StoryKind k : {StoryKind::Header, StoryKind::Footer})
                for (Story* s : stories(k)) hosts.push_back(s->part()->name());
            for (const std::string& h : hosts)
                for (Story* s : textBoxStories(h)) out.push_back(s);
            break;
        }
        // Field-code and scratch stories are only those already created; nothing is discovered
        // here.
        case StoryKind::FieldCode:
            for (auto& s : mStories)
                if (s->kind() == kind) out.push_back(s.get());
            break;
        case StoryKind::Scratch:
            if (mScratch) out.push_back(mScratch.get());
            break;
    }
    return out;
}

std::vector<Story*> Document::textBoxStories(std::string_view partName) {
    ensureOpen();
    std::vector<Story*> out;
    Part* p = mPackage ? mPackage->part(partName) : nullptr;
    if (!p) return out;
    // Each part is scanned for text boxes once; later calls only filter the stories cached in
    // mStories.
    if (std::find(mTextBoxPartsScanned.begin(), mTextBoxPartsScanned.end(), p->name()) == mTextBoxPartsScanned.end()) {
        mTextBoxPartsScanned.push_back(p->name());
        discoverTextBoxes(p->name(), StoryKind::TextBox);
    }
    for (auto& s : mStories)
        if (s->kind() == StoryKind::TextBox && s->part() == p) out.push_back(s.get());
    return out;
}

void Document::discoverTextBoxes(std::string_view partName, StoryKind) {
    Part* p = mPackage->part(partName);
    pugi::xml_node root = p->xml().document_element();
    // Every w:txbxContent in document order; those of a VML fallback become mirrors of the choice's.
    std::vector<pugi::xml_node> boxes;
    // The tree walker collects every text-box node under the part's root, in document order,
    // nested ones included.
    struct Walker : pugi::xml_tree_walker {
        std::vector<pugi::xml_node>* out;
        bool for_each(pugi::xml_node& n) override {
            if (xml::isTextBox(n)) out->push_back(n);
            return true;
        }
    } walker;
    walker.out = &boxes;
    root.traverse(walker);
    auto ancestorNamed = [](pugi::xml_node n, std::string_view local, pugi::xml_node stop = pugi::xml_node()) {
        for (pugi::xml_node a = n.parent(); a && a != stop; a = a.parent())
            if (xml::localName(a.name()) == local) return a;
        return pugi::xml_node();
    };
    auto insideTextBox = [](pugi::xml_node n) {
        for (pugi::xml_node a = n.parent(); a; a = a.parent())
            if (xml::isTextBox(a)) return true;
        return false;
    };
    for (pugi::xml_node box : boxes) {
        // A box inside another box is skipped, and so is one under an AlternateContent's Fallback;
        // a fallback box is reached only as a mirror.
        if (insideTextBox(box)) continue;  // text boxes do not nest
        pugi::xml_node ac = ancestorNamed(box, "AlternateContent");
        if (ac && ancestorNamed(box, "Fallback", ac)) continue;
        auto story = std::make_unique<Story>(storyContext(), StoryKind::TextBox, p, box);
        pugi::xml_node anchor = ac;
        if (!anchor) {
            // Without AlternateContent, the anchor is the outermost drawing, pict or object found
            // before the walk reaches the enclosing run.
            for (pugi::xml_node a = box.parent(); a; a = a.parent()) {
                std::string_view ln = xml::localName(a.name());
                if (ln == "drawing" || ln == "pict" || ln == "object") anchor = a;
                if (ln == "r") break;
            }
        }
        story->setAnchor(anchor);
        if (ac) {
            // Pair the choice's boxes with the fallback's by order.
            std::vector<pugi::xml_node> choiceBoxes, fallbackBoxes;
            for (pugi::xml_node b : boxes) {
                if (ancestorNamed(b, "AlternateContent") != ac) continue;
                (ancestorNamed(b, "Fallback", ac) ? fallbackBoxes : choiceBoxes).push_back(b);
            }
            auto it = std::find(choiceBoxes.begin(), choiceBoxes.end(), box);
            size_t index = static_cast<size_t>(it - choiceBoxes.begin());
            if (index < fallbackBoxes.size()) story->addMirror(fallbackBoxes[index]);
        }
        mStories.push_back(std::move(story));
    }
}

Story& Document::fieldCodeStory(pugi::xml_node beginFldChar) {
    ensureOpen();
    // A field-code story is keyed by its begin fldChar node, so each field gets one story.
    for (auto& s : mStories)
        if (s->kind() == StoryKind::FieldCode && s->root() == beginFldChar) return *s;
    Part* owner = nullptr;
    if (mPackage) {
        for (const std::string& name : mPackage->partNames()) {
            Part* p = mPackage->part(name);
            // The owner is the parsed part whose XML document holds the node. Unparsed parts are
            // skipped, so none is parsed here, and the owner stays null when no part matches.
            if (p->isParsed() && p->xml() == beginFldChar.root()) {
                owner = p;
                break;
            }
        }
    }
    mStories.push_back(std::make_unique<Story>(storyContext(), StoryKind::FieldCode, owner, beginFldChar));
    return *mStories.back();
}

Story& Document::scratchStory() {
    ensureOpen();
    // Created on first use and kept, so every caller shares one scratch story.
    if (!mScratch) mScratch = Story::makeScratch(storyContext());
    return *mScratch;
}

Story& Document::emptyStory() {
    ensureOpen();
    // Every row visits every missing header, footer and empty frame: one
    // shared story serves them all, so memory does not grow with rows times
    // places. Only once a replacement has written into it does the next
    // caller get a fresh one, so that no place sees what another wrote.
    if (mEmpty.empty() || mEmpty.back()->text() != mEmptyText) {
        mEmpty.push_back(Story::makeScratch(storyContext()));
        // The first fresh story's text becomes the reference. Once a caller writes "x" into the
        // last story its text differs, so the next call appends a new one; older stories stay in
        // mEmpty, so references already handed out stay valid.
        if (mEmpty.size() == 1) mEmptyText = mEmpty.back()->text();
    }
    return *mEmpty.back();
}

word::Range Document::Range() {
    Story& s = mainStory();
    // The whole main story runs from 0 to its length, the final paragraph mark included.
    return word::Range(s, 0, s.length());
}

word::Range Document::Range(int32_t start, int32_t end) {
    Story& s = mainStory();
    return word::Range(s, start, end);
}

void Document::findSections() {
    // Sections are looked for only once; plain text leaves mSections empty, and Sections() then
    // adds a single section.
    if (mSectionsFound) return;
    mSectionsFound = true;
    if (!mPackage) return;
    pugi::xml_node body = mainStory().root();
    std::string w = mWPrefix;
    std::vector<pugi::xml_node> sects;
    // Paragraph-level sectPr in body order (block wrappers included, tables and text boxes not).
    int depth = 0;
    // The recursion goes into sdtContent and customXml but not into tables, so a sectPr inside a
    // table's paragraph is not a section. NestingGuard counts the depth of nesting on depth.
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node n) {
        xml::NestingGuard guard(depth);
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element) continue;
            std::string_view ln = xml::localName(c.name());
            if (ln == "p") {
                if (pugi::xml_node s = c.child((w + "pPr").c_str()).child((w + "sectPr").c_str())) sects.push_back(s);
            } else if (ln == "sdt") {
                walk(c.child((w + "sdtContent").c_str()));
            } else if (ln == "customXml") {
                walk(c);
            }
        }
    };
    walk(body);
    // The body's own sectPr closes the last section; with none found at all, a single section with
    // a null node stands for the whole body.
    if (pugi::xml_node s = body.child((w + "sectPr").c_str())) sects.push_back(s);
    if (sects.empty()) sects.push_back(pugi::xml_node());
    for (pugi::xml_node s : sects) mSections.push_back(std::make_unique<Section>(*this, s));
}

Section& Document::Sections(int index) {
    ensureOpen();
    findSections();
    if (mSections.empty()) {
        // A text document has one section without headers or footers.
        mSections.push_back(std::make_unique<Section>(*this, pugi::xml_node()));
    }
    // Indices are 1-based: with 3 sections, 0 and 4 throw while 1 to 3 succeed.
    if (index < 1 || index > static_cast<int>(mSections.size()))
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return *mSections[static_cast<size_t>(index - 1)];
}

int Document::SectionsCount() {
    ensureOpen();
    findSections();
    // Never below 1, matching the single section that Sections() supplies for a plain-text
    // document.
    return std::max<int>(1, static_cast<int>(mSections.size()));
}

std::string Document::serialise() {
    ensureOpen();
    if (mFormat == DocumentFormat::PlainText) return mPlainText->write(*mMain->detachedTree());
    // Pending section settings go into their parts before the package is written, and the result
    // is encrypted again when the document was opened encrypted.
    for (auto& s : mSections) s->applyPending();
    std::string bytes = mPackage->write();
    if (mEncryption) bytes = mEncryption->encrypt(bytes);
    return bytes;
}

namespace {

// Whether the file holds these bytes already (a size check first: most
// changed texts change their length).
bool fileHolds(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ec;
    // On an error file_size reports a size that cannot match, and ec is checked as well, so an
    // unreadable file never counts as holding the bytes.
    if (std::filesystem::file_size(path, ec) != bytes.size() || ec) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return onDisk == bytes;
}

}  // namespace

bool Document::packageUnchanged() {
    // applyPending can mark parts changed, so it must run before the parts are checked.
    for (auto& s : mSections) s->applyPending();
    for (const std::string& name : mPackage->partNames())
        if (const Part* part = mPackage->part(name); part && part->changed()) return false;
    return true;
}

bool Document::Saved() {
    ensureOpen();
    // Plain text has no change flags: its serialised text is compared with the file on disk on
    // each call.
    if (mFormat == DocumentFormat::PlainText) return fileHolds(mPath, mPlainText->write(*mMain->detachedTree()));
    return packageUnchanged();
}

std::string_view Document::fileBytes() const {
    ensureOpen();
    // An encrypted package returns the encrypted bytes read at open, not the decrypted package
    // that Package holds.
    if (mFormat == DocumentFormat::PlainText || mEncryption) return mFileBytes;
    return mPackage->sourceBytes();
}

void Document::Save(DeferredFolderSync* folderSync, const BeforeReplace& beforeReplace) {
    ensureOpen();
    // The read-only check comes first, so Save on a read-only document throws even when nothing
    // changed.
    if (mReadOnly)
        throw EngineError(kErrReadOnly, "The document " + displayName(mPath) + " is read-only and cannot be saved.");
    // A package tells from its parts; a plain text from its bytes, made once.
    if (mFormat == DocumentFormat::Package && packageUnchanged()) return;
    std::string bytes;
    try {
        bytes = serialise();
    } catch (const EngineError& e) {
        // An EngineError from serialising becomes kErrSaveFailed before the file has been touched.
        throw EngineError(kErrSaveFailed, std::string("The document could not be saved: ") + e.what());
    }
    if (mFormat == DocumentFormat::PlainText && fileHolds(mPath, bytes)) return;
    // The callback sees the final bytes before the file is replaced; if it throws, the file is
    // left as it was.
    if (beforeReplace) beforeReplace(bytes);
    // A failed atomic replace is returned as an error code and turned into kErrSaveFailed.
    if (auto ec = replaceFileAtomically(mPath, bytes, folderSync))
        throw EngineError(kErrSaveFailed, "The document could not be saved: " + ec.message() + ".");
}

void Document::close() {
    // Sections and stories are dropped before the package whose parts and nodes they point into.
    mSections.clear();
    mStories.clear();
    mEmpty.clear();
    mScratch.reset();
    mMain.reset();
    mPackage.reset();
    mEncryption.reset();
    mPlainText.reset();
    // Swapping with an empty string releases the kept file bytes' memory, which clear() might not.
    std::string().swap(mFileBytes);
    mClosed = true;
}

}  // namespace tarnwick::word
