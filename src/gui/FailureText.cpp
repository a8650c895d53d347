#include "gui/FailureText.h"

#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "run/FailureReasons.h"

namespace tarnwick::gui {

std::u16string failureText(std::u16string_view reason) {
    auto described = describeFailure(reason);
    if (!described) return std::u16string(reason);
    const std::u16string translated = ReadLngValue("FailureReasons", described->pattern->key);
    if (translated.empty()) return std::u16string(reason);
    // What a round trip would lose and where a text differs are phrases of
    // their own; names, formats and LibreOffice's words stay as given.
    for (size_t i = 0; i < described->parts.size(); ++i)
        if (described->pattern->phraseParts & (1u << i)) described->parts[i] = failureText(described->parts[i]);
    return fillReasonParts(translated, described->parts);
}

QString failureText(const QString& reason) {
    return qs(failureText(u16(reason)));
}

}  // namespace tarnwick::gui
