#pragma once
// Messages for the command line: each numbered message is looked up in the
// current language file, its placeholders filled, and printed as one line.
// Questions are answered from an input stream when one is given (y/n/c),
// otherwise with the answer that changes nothing (No, Cancel).
#include <istream>
#include <ostream>

#include "app/Messages.h"

namespace tarnwick {

class LanguageMessages : public Messages {
public:
    explicit LanguageMessages(std::ostream& out, std::istream* in = nullptr) : mOut(out), mIn(in) {}

    Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args = {}) override;
    void notice(const std::u16string& text) override;

    // The text of message number with its placeholders filled from args
    // (see fillPlaceholders).
    static std::u16string text(int number, const std::vector<std::u16string>& args = {});

private:
    Answer ask(Buttons buttons);

    std::ostream& mOut;
    std::istream* mIn;
};

}  // namespace tarnwick
