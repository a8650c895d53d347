#pragma once
// The few messages and questions that core routines raise. The GUI shows
// them with message boxes, the command line on standard error, tests record
// them. Messages are named by their number in the language file
// (section "global msg"); the implementation looks the text up and fills
// its placeholders by name: args[0] is "%s", args[1] "%d", args[2] "%d1",
// args[3] "%d2", wherever a translation puts them (localisation/Placeholders.h).
#include <string>
#include <vector>

namespace tarnwick {

enum class Answer { Ok, Yes, No, Cancel, Help };
// YesNoHelp: Help asks for the help on the question; the caller shows it and
// asks again, so Help never counts as a choice.
enum class Buttons { Ok, YesNo, YesNoCancel, OkCancel, YesNoHelp };

// The answer when nobody can be asked: the one that changes nothing
// (OK for a plain message, No or Cancel for a question; never Help).
inline Answer safeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoHelp:
            return Answer::No;
        case Buttons::YesNoCancel:
        case Buttons::OkCancel:
            return Answer::Cancel;
    }
    return Answer::Cancel;
}

class Messages {
public:
    virtual ~Messages() = default;
    // A numbered message of the language file.
    virtual Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args = {}) = 0;
    // A fixed text of the engine (e.g. "space is not valid in bookmarks").
    virtual void notice(const std::u16string& text) = 0;
};

}  // namespace tarnwick
