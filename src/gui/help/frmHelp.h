#pragma once
// The manual's window: the shipped HTML pages in a browser of the program's
// own (it works offline and needs no desktop browser), with Back, Forward
// and Contents. Links between the pages are followed inside the window;
// web addresses go to the desktop's browser.
#include <QString>
#include <QUrl>
#include <QWidget>

#include "gui/UserDialogs.h"

class QTextBrowser;
class QToolBar;

namespace tarnwick::gui {

class frmHelp : public QWidget {
    Q_OBJECT
public:
    // contents: the manual's table of contents (its index.html).
    frmHelp(UserDialogs& dialogs, const QString& contents, QWidget* parent = nullptr);

    // Shows the table of contents.
    void home();
    // Takes the captions from the current language file again.
    void LoadLng();
    // The page shown, with its #anchor when one was followed.
    QUrl page() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void follow(const QUrl& link);
    void showTitle();

    UserDialogs& mDialogs;
    QUrl mContents;
    QTextBrowser* mBrowser = nullptr;
    QToolBar* mBar = nullptr;
};

}  // namespace tarnwick::gui
