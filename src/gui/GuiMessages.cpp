#include "gui/GuiMessages.h"

#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {

Icon GuiMessages::iconOf(int number, Buttons buttons) {
    if (buttons != Buttons::Ok) return Icon::Question;
    switch (number) {
        case 1006:
        case 1008:
            return Icon::Information;
        case 1010:
        case 1011:  // what a run needs before it can start
        case 1012:
        case 1014:
        case 1023:
        case 1024:  // none of the listed documents was found
            return Icon::Warning;
        case 1019:  // the engine cannot start
        case 1026:
        case 1027:
        case 1028:
        case 1029:
            return Icon::Critical;
        default:
            // The list file's table checks (1016, 1017) show a bare box.
            return Icon::None;
    }
}

QString GuiMessages::titleOf(int number) {
    // The confirmation before a run is the one message with a title of its
    // own; the language file may give its translation.
    if (number != 1001) return {};
    const QString title = qs(ReadLngValue(u"global msg", u"1001.Title"));
    return title.isEmpty() ? QStringLiteral("Warning") : title;
}

Answer GuiMessages::message(int number, Buttons buttons, const std::vector<std::u16string>& args) {
    return mDialogs.message(mParent, number, iconOf(number, buttons), buttons, args);
}

void GuiMessages::notice(const std::u16string& text) {
    mDialogs.plainText(mParent, qs(text), Icon::Information);
}

}  // namespace tarnwick::gui
