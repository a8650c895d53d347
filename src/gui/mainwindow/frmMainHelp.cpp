// The Help menu: the manual in its window, and the product's web page in the
// desktop's browser.
#include <QFileInfo>
#include <QUrl>
#include <stdexcept>

#include "base/Paths.h"
#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/frmMain.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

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
            mDialogs.plainText(
                this,
                tr("The manual cannot be shown: its table of contents %1 is missing. Reinstall the program to get "
                   "it back.")
                    .arg(contents),
                Icon::Warning);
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
            mDialogs.plainText(this,
                               tr("The home-page address \"%1\" in the settings is not a web address (http or "
                                  "https), so it was not opened.")
                                   .arg(address),
                               Icon::Warning);
            throw std::runtime_error("the home-page address is not a web address");
        }
        log.step(20);
        if (!mDialogs.openUrl(url)) {
            mDialogs.plainText(this, tr("No web browser could be started to show %1.").arg(address), Icon::Warning);
            throw std::runtime_error("no web browser could be started");
        }
    });
}

}  // namespace tarnwick::gui
