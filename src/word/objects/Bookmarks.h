#pragma once
// Word's Bookmarks collection of a document over the XML of its story parts
// (main text first, then headers, footers, notes, comments as given).
// Items are the visible bookmarks (hidden "_..." names excluded) in
// alphabetical order; names compare without regard to letter case. A
// bookmark inside a text box is stored in both copies of the text box; every
// operation applies to both.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "word/objects/PartXml.h"

namespace tarnwick::word {

class Bookmarks {
public:
    explicit Bookmarks(std::vector<PartXml> storyParts);

    int Count() const { return static_cast<int>(mNames.size()); }
    // 1-based, alphabetical; throws EngineError outside 1..Count.
    std::u16string Name(int index) const;
    bool Exists(std::u16string_view name) const;

    // A new bookmark named newName at the same place as name (Word's
    // Bookmark.Copy); an existing bookmark of the new name is redefined, as
    // Word's Add does. Throws EngineError for a name that does not exist or
    // a new name that is not a valid bookmark name.
    void Copy(std::u16string_view name, std::u16string_view newName);
    // Removes the bookmark (its text stays). Throws EngineError when it does not exist.
    void Delete(std::u16string_view name);
    // Copy then Delete, done so that a change of letter case alone renames in
    // place (Copy + Delete would otherwise delete the new name). The name of a
    // legacy form field that carries the bookmark follows it.
    void Rename(std::u16string_view name, std::u16string_view newName);

    // The text the bookmark spans (as Range.Text shows it, field codes
    // hidden); nullopt when there is no such bookmark.
    std::optional<std::u16string> Text(std::u16string_view name) const;

    // 1 to 40 characters: a letter first, then letters, digits and "_".
    static bool isValidName(std::u16string_view name);

    void refresh();

private:
    struct Occurrence {
        size_t part;
        pugi::xml_node start;
    };
    std::vector<Occurrence> find(std::u16string_view name) const;
    pugi::xml_node endOf(size_t part, pugi::xml_node start) const;
    long nextId() const;

    std::vector<PartXml> mParts;
    std::vector<std::u16string> mNames;  // visible names, alphabetical
};

}  // namespace tarnwick::word
