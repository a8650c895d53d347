/*
 * Shows the manual's local HTML pages in a QTextBrowser with Back, Forward and Contents actions.
 * The browser opens no link itself: each clicked anchor goes to follow. follow resolves the link
 * against the page shown, loads local files in place, and hands http, https and mailto addresses
 * to UserDialogs::openUrl; other schemes are ignored. Every change of page passes through
 * showTitle. LoadLng runs at construction and on each language change, and takes the action texts
 * and tips from the frmHelp section.
 */
#include "gui/help/frmHelp.h"

#include <QAction>
#include <QEvent>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include "gui/AccessibleTexts.h"
#include "gui/AppLanguage.h"
#include "gui/GuiText.h"
#include "gui/Named.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

// Only these schemes leave the window; any other target that is not a local file is dropped by
// follow.
bool isWebLink(const QUrl& url) {
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

}  // namespace

frmHelp::frmHelp(UserDialogs& dialogs, const QString& contents, QWidget* parent)
    : QWidget(parent, Qt::Window), mDialogs(dialogs), mContents(QUrl::fromLocalFile(contents)) {
    setObjectName(QStringLiteral("frmHelp"));
    resize(820, 640);

    auto* bar = mBar = named(new QToolBar, "tblHelp");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Actions start with an icon and no text; LoadLng gives them their texts by object name.
    auto action = [&](const char* name, QStyle::StandardPixmap icon, QKeySequence::StandardKey key) {
        QAction* a = bar->addAction(style()->standardIcon(icon), QString());
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        return a;
    };
    QAction* back = action("cmdBack", QStyle::SP_ArrowBack, QKeySequence::Back);
    QAction* forward = action("cmdForward", QStyle::SP_ArrowForward, QKeySequence::Forward);
    // UnknownKey: Contents gets no shortcut.
    QAction* contentsPage = action("cmdHome", QStyle::SP_DirHomeIcon, QKeySequence::UnknownKey);
    // Enabled later by the browser's backwardAvailable and forwardAvailable, once there is history
    // to move through.
    back->setEnabled(false);
    forward->setEnabled(false);

    mBrowser = named(new QTextBrowser, "txtHelp");
    // Links are resolved here, so that a web address never loads inside the
    // window (it has no network and shows no remote content).
    mBrowser->setOpenLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(mBrowser, 1);

    // A window of its own, so Escape does not close it as it would a dialog;
    // the desktop's habit is that it does.
    auto* escape = new QShortcut(QKeySequence::Cancel, this);
    // Window context: Escape works from any widget of this window, the browser included.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    connect(back, &QAction::triggered, mBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, mBrowser, &QTextBrowser::forward);
    connect(contentsPage, &QAction::triggered, this, &frmHelp::home);
    connect(mBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(mBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(mBrowser, &QTextBrowser::anchorClicked, this, &frmHelp::follow);
    connect(mBrowser, &QTextBrowser::sourceChanged, this, &frmHelp::showTitle);
    // The constructor loads no page; home shows the contents.
    LoadLng();
}

void frmHelp::LoadLng() {
    // Keys follow each action's object name, e.g. "cmdBack.caption" and "cmdBack.Hint".
    for (QAction* a : mBar->actions()) {
        const QString name = a->objectName();
        a->setText(qs(ReadLngValue(u"frmHelp", u16(name + QStringLiteral(".caption")))));
        a->setToolTip(qs(ReadLngValue(u"frmHelp", u16(name + QStringLiteral(".Hint")))));
    }
    applyAccessibleTexts(*this, u"frmHelp");
    showTitle();
}

void frmHelp::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) LoadLng();
    QWidget::changeEvent(event);
}

void frmHelp::home() {
    // The page is set only when another one is shown. With the contents already there, no
    // sourceChanged arrives, which is why showTitle is called directly.
    if (mBrowser->source() != mContents) mBrowser->setSource(mContents);
    showTitle();
}

QUrl frmHelp::page() const {
    return mBrowser->source();
}

void frmHelp::follow(const QUrl& link) {
    // Relative links such as "search.html#regex" are resolved against the page shown.
    const QUrl target = mBrowser->source().resolved(link);
    if (target.isLocalFile()) {
        mBrowser->setSource(target);
        return;
    }
    if (isWebLink(target)) mDialogs.openUrl(target, this, {});
}

void frmHelp::showTitle() {
    // The pages name the product after their own title already, in the
    // manual's language; the window names it in the program's.
    QString title = mBrowser->documentTitle();
    // Example: a page titled "Options - Manual" becomes "Options - " plus the product name. A
    // title without " - " is kept whole, and an empty title leaves only the product name. Only the
    // last " - " is cut, so an earlier dash in the title stays.
    const qsizetype product = title.lastIndexOf(QStringLiteral(" - "));
    if (product >= 0) title.truncate(product);
    const QString name = productName();
    setWindowTitle(title.isEmpty() ? name : title + QStringLiteral(" - ") + name);
}

}  // namespace tarnwick::gui
