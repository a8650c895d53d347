#pragma once
// Every modal question the windows ask goes through one object, so tests
// can answer it (ScriptedDialogs in the tests) while the program shows real
// dialogs (QtDialogs). Handing an address to the desktop goes through it
// too, so that tests never start a browser.
#include <QString>
#include <vector>

#include "app/Messages.h"
#include "gui/desktop/DesktopOpener.h"

class QDialog;
class QObject;
class QUrl;
class QWidget;

namespace tarnwick::gui {

enum class Icon { None, Information, Warning, Question, Critical };

class UserDialogs {
public:
    virtual ~UserDialogs() = default;
    // A numbered message of the language file, its placeholders filled.
    virtual Answer message(QWidget* parent, int number, Icon icon, Buttons buttons,
                           const std::vector<std::u16string>& args = {}) = 0;
    // A text that is not in the language file (a failure's description).
    virtual void plainText(QWidget* parent, const QString& text, Icon icon) = 0;
    // File and folder choices: an empty text when the user cancelled.
    // filter is in Qt's form ("Text Files (*.txt);;...").
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString folder(QWidget* parent, const QString& title) = 0;
    // Shows a dialog modally and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
    // Hands the address to the desktop's program for it (a web page to the
    // browser) without waiting; done, when given, tells how that ended
    // (see DesktopOpener.h), unless context is gone by then.
    virtual void openUrl(const QUrl& url, QObject* context, OpenerDone done) = 0;
};

// The real dialogs.
class QtDialogs : public UserDialogs {
public:
    Answer message(QWidget* parent, int number, Icon icon, Buttons buttons,
                   const std::vector<std::u16string>& args = {}) override;
    void plainText(QWidget* parent, const QString& text, Icon icon) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString folder(QWidget* parent, const QString& title) override;
    int exec(QDialog& dialog) override;
    void openUrl(const QUrl& url, QObject* context, OpenerDone done) override;
};

// The text of a numbered message with its placeholders filled.
QString messageWithArgs(int number, const std::vector<std::u16string>& args);

}  // namespace tarnwick::gui
