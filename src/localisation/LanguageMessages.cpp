/*
 * Prints numbered language messages to an output stream. For questions, it reads answer lines from
 * an optional input stream until one fits the buttons, and falls back to safeAnswer when there is
 * no input or it runs out.
 */
#include "localisation/LanguageMessages.h"

#include <string>

#include "base/Utf.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"

namespace tarnwick {
namespace {

const char* prompt(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return "";
        case Buttons::YesNo:
        case Buttons::YesNoHelp:  // no help to show on a terminal: a plain yes-or-no question
            return " [y/n] ";
        case Buttons::YesNoCancel:
            return " [y/n/c] ";
        case Buttons::OkCancel:
            return " [o/c] ";
    }
    return "";
}

}  // namespace

std::u16string LanguageMessages::text(int number, const std::vector<std::u16string>& args) {
    return fillPlaceholders(messageText(number), args);
}

Answer LanguageMessages::message(int number, Buttons buttons, const std::vector<std::u16string>& args) {
    mOut << text::toUtf8(text(number, args)) << prompt(buttons);
    if (buttons == Buttons::Ok) {
        mOut << '\n';
        mOut.flush();
        return Answer::Ok;
    }
    // The prompt is flushed before waiting, so it shows before the reply is read.
    mOut.flush();
    const Answer answer = ask(buttons);
    mOut << '\n';
    return answer;
}

Answer LanguageMessages::ask(Buttons buttons) {
    if (!mIn) return safeAnswer(buttons);
    std::string line;
    while (std::getline(*mIn, line)) {
        // OR-ing 0x20 lowercases an ASCII letter, so Y and y both answer yes. An empty line yields
        // a zero that matches nothing, and the prompt is shown again.
        const char c = line.empty() ? '\0' : static_cast<char>(line.front() | 0x20);
        if (buttons == Buttons::OkCancel) {
            if (c == 'o') return Answer::Ok;
            if (c == 'c') return Answer::Cancel;
        } else {
            if (c == 'y') return Answer::Yes;
            if (c == 'n') return Answer::No;
            // c cancels only with YesNoCancel; with YesNo or YesNoHelp it is not accepted and the
            // prompt repeats.
            if (c == 'c' && buttons == Buttons::YesNoCancel) return Answer::Cancel;
        }
        mOut << prompt(buttons);
        mOut.flush();
    }
    return safeAnswer(buttons);
}

void LanguageMessages::notice(const std::u16string& t) {
    mOut << text::toUtf8(t) << '\n';
    mOut.flush();
}

}  // namespace tarnwick
