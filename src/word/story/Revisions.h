#pragma once
// Tracked changes: whether a document records its edits as revisions (its
// settings part), who and when each revision names, the ids they take, and
// the XML steps that turn an edit into w:ins / w:del.
//
// Deleting text that someone else inserted nests the deletion in that
// insertion (w:ins > w:del > w:r > w:delText), which is what Word writes and
// what the schema's run-level revision content allows; deleting text the same
// author inserted removes it outright, as Word does, since an insertion
// withdrawn by its own author leaves nothing to review.
#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "word/story/TextMap.h"
#include "word/xml/Tags.h"

namespace tarnwick::word {

class Package;

// w:documentProtection with enforcement on (None when off or absent).
enum class EditRestriction { None, ReadOnly, Comments, TrackedChanges, Forms };

struct RevisionSettings {
    bool trackRevisions = false;  // w:trackRevisions
    EditRestriction restriction = EditRestriction::None;
};

// Reads both from the settings part's root element (w:settings).
RevisionSettings readRevisionSettings(pugi::xml_node settings);

class Revisions {
public:
    explicit Revisions(Package* package = nullptr) : mPackage(package) {}

    void setSettings(const RevisionSettings& settings) { mSettings = settings; }
    const RevisionSettings& settings() const { return mSettings; }
    // Edits of the text stories are recorded as revisions.
    bool tracking() const {
        return mSettings.trackRevisions || mSettings.restriction == EditRestriction::TrackedChanges;
    }

    // The author (UTF-8) and date (ISO 8601, UTC, with Z) every new revision names.
    void setIdentity(std::string author, std::string date) {
        mAuthor = std::move(author);
        mDate = std::move(date);
    }
    const std::string& author() const { return mAuthor; }
    const std::string& date() const { return mDate; }

    // Edits only inside ranges granted to everyone (a read-only or comments
    // document in a replacing run).
    void limitToExceptions(bool on) { mExceptionsOnly = on; }
    bool exceptionsOnly() const { return mExceptionsOnly; }

    // A new revision element (local name "ins" or "del") in parent before ref
    // (appended when ref is empty), with a fresh id, the author and the date.
    pugi::xml_node add(pugi::xml_node parent, pugi::xml_node ref, const char* local, const xml::TagNames& names);
    // Gives an element a fresh id and this run's author and date.
    void stamp(pugi::xml_node element, const xml::TagNames& names);
    // An id no other element of the document carries.
    int64_t nextId();

private:
    Package* mPackage;
    RevisionSettings mSettings;
    std::string mAuthor;
    std::string mDate;
    bool mExceptionsOnly = false;
    std::optional<int64_t> mNextId;
};

// --- the XML of a tracked edit --------------------------------------------------------

// Records the deletion of one run-content element (w:t, w:tab, w:br ...):
// it moves into a run of its own (formatting kept) inside a new w:del, and a
// w:t becomes w:delText. Inside the same author's insertion it is removed.
void recordDeletion(pugi::xml_node content, Revisions& revisions, const xml::TagNames& names);

// Marks a paragraph's mark deleted (w:pPr/w:rPr/w:del); false when the mark is
// the same author's insertion, which is then to be removed outright.
bool recordMarkDeletion(pugi::xml_node p, Revisions& revisions, const xml::TagNames& names);
// Marks a paragraph's mark inserted (w:pPr/w:rPr/w:ins).
void recordMarkInsertion(pugi::xml_node p, Revisions& revisions, const xml::TagNames& names);

// Moves the insertion placeholder out of the run (and any insertion) it sits
// in, splitting them, and wraps it in a new w:ins. Returns the formatting the
// new text takes (the run's w:rPr, else the paragraph mark's; may be empty).
pugi::xml_node openInsertion(pugi::xml_node placeholder, Revisions& revisions, const xml::TagNames& names);

// Whether a paragraph's mark is recorded as deleted (its text joins the next paragraph's).
bool isDeletedMark(pugi::xml_node p, const xml::TagNames& names);

// The ranges [start, end) of a story's markers that permission ranges granted
// to everyone enclose (w:permStart w:edGrp="everyone" ... w:permEnd, same id).
std::vector<std::pair<uint32_t, uint32_t>> everyoneRanges(const std::vector<Marker>& markers,
                                                          const xml::TagNames& names);

}  // namespace tarnwick::word
