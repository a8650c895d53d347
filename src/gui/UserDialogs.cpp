/*
 * Implements the real dialogs on Qt's message boxes and file dialogs, translating the program's
 * Icon and Buttons values into QMessageBox ones and the clicked button back into an Answer. A
 * numbered message takes its text from messageWithArgs and its title from GuiMessages::titleOf,
 * falling back to the application's display name. answerOf maps any button outside the offered set
 * to safeAnswer. Each file dialog adds fileDialogOptions to its own flags, and openUrl passes
 * straight on to openWithDesktop.
 */
#include "gui/UserDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "gui/AppLanguage.h"
#include "gui/GuiMessages.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"

namespace tarnwick::gui {
namespace {

// Icon::None, like any value outside the listed cases, falls through to a box without an icon.
QMessageBox::Icon boxIcon(Icon icon) {
    switch (icon) {
        case Icon::Information:
            return QMessageBox::Information;
        case Icon::Warning:
            return QMessageBox::Warning;
        case Icon::Question:
            return QMessageBox::Question;
        case Icon::Critical:
            return QMessageBox::Critical;
        case Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Each Buttons set maps to its standard buttons; a value outside the switch gets Ok alone.
QMessageBox::StandardButtons boxButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::Ok:
            return QMessageBox::Ok;
        case Buttons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::YesNoHelp:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Help;
    }
    return QMessageBox::Ok;
}

// Help counts only when Help was offered; any other code exec returns becomes safeAnswer(buttons).
Answer answerOf(int button, Buttons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        case QMessageBox::Cancel:
            return Answer::Cancel;
        case QMessageBox::Help:
            return buttons == Buttons::YesNoHelp ? Answer::Help : safeAnswer(buttons);
        default:
            return safeAnswer(buttons);
    }
}

// Message boxes carry the program's title as their caption.
QString boxTitle() {
    return QApplication::applicationDisplayName();
}

}  // namespace

// The text comes from messageText, args go in through fillPlaceholders, and the result is
// converted to a QString.
QString messageWithArgs(int number, const std::vector<std::u16string>& args) {
    return qs(fillPlaceholders(messageText(number), args));
}

Answer QtDialogs::message(QWidget* parent, int number, Icon icon, Buttons buttons,
                          const std::vector<std::u16string>& args) {
    // Only message 1001 has a title of its own; for every other number titleOf is empty and the
    // box takes the program's display name.
    const QString title = GuiMessages::titleOf(number);
    QMessageBox box(boxIcon(icon), title.isEmpty() ? boxTitle() : title, messageWithArgs(number, args),
                    boxButtons(buttons), parent);
    // exec blocks until the user answers, and the returned button code is read against the set
    // that was offered.
    return answerOf(box.exec(), buttons);
}

void QtDialogs::plainText(QWidget* parent, const QString& text, Icon icon) {
    // A plain text has only an Ok button, so its result is not needed.
    QMessageBox box(boxIcon(icon), boxTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::openFileName(QWidget* parent, const QString& title, const QString& filter) {
    // No start folder and no selected filter are passed; a cancel comes back as an empty string.
    return QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr, fileDialogOptions());
}

QString QtDialogs::saveFileName(QWidget* parent, const QString& title, const QString& filter) {
    // The program asks before replacing a file where that matters (the list
    // export) and adds no extension: what the user typed is the name.
    return QFileDialog::getSaveFileName(parent, title, QString(), filter, nullptr,
                                        fileDialogOptions() | QFileDialog::DontConfirmOverwrite);
}

QString QtDialogs::folder(QWidget* parent, const QString& title) {
    // ShowDirsOnly keeps files out of the listing, on top of the shared options.
    return QFileDialog::getExistingDirectory(parent, title, QString(), fileDialogOptions() | QFileDialog::ShowDirsOnly);
}

// A method of its own so that a test implementation can answer in place of the modal loop.
int QtDialogs::exec(QDialog& dialog) {
    return dialog.exec();
}

// done moves on to the opener, which calls it once the opener has ended.
void QtDialogs::openUrl(const QUrl& url, QObject* context, OpenerDone done) {
    openWithDesktop(url, context, std::move(done));
}

}  // namespace tarnwick::gui
