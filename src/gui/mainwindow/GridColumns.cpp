/*
 * Turns Entry flags into the grid's text columns and builds new rows from the side controls.
 * newRow and the three text functions all walk the same flag tables, so a row's columns always
 * list flags in table order.
 */
#include "gui/mainwindow/GridColumns.h"

#include <QStringList>

#include "gui/GuiText.h"

namespace tarnwick::gui {

Entry newRow(const QString& searchType, const std::function<bool(size_t)>& lookInChecked,
             const std::function<bool(size_t)>& optionChecked) {
    Entry row;
    row.SearchType = u16(searchType);
    // Each table item holds a pointer to an Entry member, so row.*flag sets that item's flag;
    // index i is also the index the caller's lookup receives.
    for (size_t i = 0; i < kLookInItems.size(); ++i) row.*kLookInItems[i].flag = lookInChecked(i);
    for (size_t i = 0; i < kOptionBoxes.size(); ++i) row.*kOptionBoxes[i].flag = optionChecked(i);
    return row;
}

QString searchTypeText(const Entry& entry) {
    const QString type = qs(entry.SearchType);
    for (const char* item : kSearchTypes)
        if (type == QLatin1String(item)) return type;
    // Reached when no item matches, e.g. a row loaded with an unknown type: the column shows empty
    // rather than the stored text.
    return {};
}

QString lookInText(const Entry& entry) {
    QStringList parts;
    for (const auto& item : kLookInItems)
        if (entry.*item.flag) parts << QLatin1String(item.text);
    return parts.join(QLatin1Char(','));
}

QString optionsText(const Entry& entry) {
    QStringList parts;
    for (const auto& box : kOptionBoxes)
        if (entry.*box.flag) parts << QLatin1String(box.tag);
    return parts.join(QLatin1Char(','));
}

}  // namespace tarnwick::gui
