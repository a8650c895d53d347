// The Help menu: the manual in its window, and the product's web page in the
// desktop's browser.
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

#include "base/Paths.h"
#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/frmMain.h"
#include "localisation/LanguageFile.h"
#include "localisation/Placeholders.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

// A message of the Help menu from the language file, its "%s" filled.
QString helpMessage(const char16_t* key, const QString& s) {
    return qs(fillPlaceholders(ReadLngValue(u"frmHelp", key), {u16(s)}));
}

// Only a web page is handed to the desktop: the address comes from a
// settings file anyone could edit, and another scheme (file:, a custom
// handler) would start whatever program the desktop has for it.
bool isWebAddress(const QUrl& url) {
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace

void frmMain::mnuHelp1_Click() {
    trap("mnuHelp1_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString contents = qs(helpFolder() / "index.html");
        if (!QFileInfo(contents).isFile()) {
            mDialogs.plainText(this, helpMessage(u"msgManualMissing", contents), Icon::Warning);
            throw std::runtime_error("the help file " + contents.toStdString() + " is missing");
        }
        log.step(20);
        if (!mHelp) mHelp = new frmHelp(mDialogs, contents, this);
        mHelp->home();
        mHelp->show();
        mHelp->raise();
        mHelp->activateWindow();
    });
}

void frmMain::mnuHomePage_Click() {
    trap("mnuHomePage_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString address = mSettings.homePage();
        const QUrl url(address, QUrl::StrictMode);
        if (!isWebAddress(url)) {
            mDialogs.plainText(this, helpMessage(u"msgHomePageNotWeb", address), Icon::Warning);
            throw std::runtime_error("the home-page address is not a web address");
        }
        log.step(20);
        // The desktop's opener says only when it has ended whether a browser took the page.
        mDialogs.openUrl(url, this, [this, address](bool opened, const QString& why) {
            if (opened) return;
            trap("mnuHomePage_Click", kWindow, [&](RoutineLog& failed) {
                failed.step(30);
                QString text = helpMessage(u"msgNoBrowser", address);
                if (!why.isEmpty()) text += QLatin1Char('\n') + why;
                mDialogs.plainText(this, text, Icon::Warning);
                throw std::runtime_error("no web browser could be started: " + why.toStdString());
            });
        });
    });
}

}  // namespace tarnwick::gui
