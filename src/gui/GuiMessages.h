#pragma once
// The core's messages shown by the windows: each numbered message gets the
// icon its role calls for.
#include <QWidget>

#include "app/Messages.h"
#include "gui/UserDialogs.h"

namespace tarnwick::gui {

class GuiMessages : public Messages {
public:
    GuiMessages(UserDialogs& dialogs, QWidget* parent) : mDialogs(dialogs), mParent(parent) {}

    Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args = {}) override;
    void notice(const std::u16string& text) override;

    static Icon iconOf(int number, Buttons buttons);
    // The title of the box that shows the message; empty for the program's own.
    static QString titleOf(int number);

private:
    UserDialogs& mDialogs;
    QWidget* mParent;
};

}  // namespace tarnwick::gui
