// The Help menu: the manual in its own window at the table of contents, and
// the home page handed to the desktop (the test hook records it; no browser
// is started).
#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>

#include "WindowFixture.h"
#include "gui/help/frmHelp.h"

namespace tarnwick::gui::testing {
namespace {

// Fixture for the Help menu tests, with helpers that put the manual in place, fire a named action
// and build the address the help browser is expected to report.
class HelpMenuTest : public WindowFixture {
protected:
    // Copies the help folder from the source tree into the fixture's program folder. Tests that
    // skip this call see the missing-manual path instead.
    void shipManual() {
        std::filesystem::copy(std::filesystem::path(TARNWICK_SOURCE_DIR) / "help", mProgram / "help",
                              std::filesystem::copy_options::recursive);
    }
    // Looks the QAction up by object name anywhere under the window and fires it the way a menu or
    // toolbar click would. A missing name fails the test and returns from the helper without
    // firing anything.
    static void trigger(QWidget& window, const char* action) {
        QAction* a = window.findChild<QAction*>(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Builds a file URL from the help folder so that it compares equal to QTextBrowser::source()
    // for a loaded page.
    static QUrl page(const char* name) { return QUrl::fromLocalFile(qs(helpFolder() / name)); }
};

// The first Help item opens the manual at index.html, with no message shown and no error log
// written.
TEST_F(HelpMenuTest, HelpShowsTheTableOfContentsInTheHelpWindow) {
    shipManual();
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    frmHelp* help = w->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->objectName(), QStringLiteral("frmHelp"));
    EXPECT_TRUE(help->isVisible());
    auto* browser = child<QTextBrowser>(*help, "txtHelp");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->source(), page("index.html"));
    // Checking the text as well as the source shows that index.html was actually loaded, not only
    // named.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Contents")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("The batch command line")));
    EXPECT_TRUE(help->windowTitle().contains(QStringLiteral("Marrowfin for Word")));
    // On success no message reaches the scripted dialogs, and the error log file is never created.
    EXPECT_TRUE(dialogs.plainTexts.empty());
    EXPECT_FALSE(std::filesystem::exists(errorLogPath()));
}

TEST_F(HelpMenuTest, EscapeClosesTheHelpWindow) {
    shipManual();
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    frmHelp* help = w->helpWindow();
    ASSERT_NE(help, nullptr);
    // Offscreen, the key only reaches a window that is active, so the test activates the help
    // window and waits for that before it sends Escape.
    QApplication::setActiveWindow(help);
    ASSERT_TRUE(QTest::qWaitForWindowActive(help));
    QTest::keyClick(child<QTextBrowser>(*help, "txtHelp"), Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    // Escape hides only the help window; the main window stays open.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(HelpMenuTest, LinksAreFollowedInsideTheWindowWithBackForwardAndContents) {
    shipManual();
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    frmHelp& help = *w->helpWindow();
    auto* browser = child<QTextBrowser>(help, "txtHelp");
    // Emitting anchorClicked stands in for a click on a link. The relative link resolves against
    // index.html, so it lands on search-types.html with its fragment kept.
    emit browser->anchorClicked(QUrl(QStringLiteral("search-types.html#wildcards")));
    EXPECT_EQ(help.page(), QUrl(page("search-types.html").toString() + QStringLiteral("#wildcards")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Use Wildcards")));

    trigger(help, "cmdBack");
    EXPECT_EQ(help.page(), page("index.html"));
    trigger(help, "cmdForward");
    // After Forward only the path is compared, so whether the fragment comes back is not checked.
    EXPECT_EQ(help.page().path(), page("search-types.html").path());
    trigger(help, "cmdHome");
    EXPECT_EQ(help.page(), page("index.html"));

    // A web address goes to the desktop's browser; the manual stays where it is.
    emit browser->anchorClicked(QUrl(QStringLiteral("https://example.org/more")));
    EXPECT_EQ(help.page(), page("index.html"));
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    EXPECT_EQ(dialogs.openedUrls[0], QUrl(QStringLiteral("https://example.org/more")));
}

TEST_F(HelpMenuTest, HelpAgainReusesTheWindowAtTheTableOfContents) {
    shipManual();
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    frmHelp* first = w->helpWindow();
    // Moves away from the contents so that the reset on reopening can be seen.
    emit child<QTextBrowser>(*first, "txtHelp")->anchorClicked(QUrl(QStringLiteral("places.html")));
    first->close();
    // The toolbar button is the second way into the same handler.
    trigger(*w, "tblTarnwickHelp");
    EXPECT_EQ(w->helpWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->page(), page("index.html"));
    EXPECT_EQ(w->findChildren<frmHelp*>().size(), 1);
}

// No shipManual here, so the help folder is absent.
TEST_F(HelpMenuTest, AMissingManualIsNamedInAMessageAndTheLog) {
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    EXPECT_EQ(w->helpWindow(), nullptr);
    ASSERT_EQ(dialogs.plainTexts.size(), 1u);
    // The message names the full path of the missing index page, and the log names the click
    // handler it came from.
    EXPECT_TRUE(dialogs.plainTexts[0].contains(qs(helpFolder() / "index.html")));
    EXPECT_NE(tarnwick::testing::readFile(errorLogPath()).find("in procedure mnuHelp1_Click"), std::string::npos);
}

// The window's captions and the menu's messages come from the language file
// in use, and follow a change of language while the window is open.
TEST_F(HelpMenuTest, CaptionsAndMessagesFollowTheLanguage) {
    shipManual();
    auto w = openWindow();
    trigger(*w, "mnuHelp1");
    frmHelp& help = *w->helpWindow();
    // Reads the three toolbar captions again on each call, so it reflects the language now in use.
    auto captions = [&] {
        QStringList texts;
        for (const char* name : {"cmdBack", "cmdForward", "cmdHome"})
            texts << help.findChild<QAction*>(QLatin1String(name))->text();
        return texts;
    };
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("Back"), QStringLiteral("Forward"), QStringLiteral("Contents")}));

    gLanguageFile = "German.lng";
    // Reloading the language through the main window also relabels the help window that is already
    // open.
    w->LoadLng();
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("Zurück"), QStringLiteral("Vorwärts"), QStringLiteral("Inhalt")}));
    // A setting with a scheme other than http or https is refused, which gives the first message.
    settings.setHomePage(QStringLiteral("ftp://example.org/"));
    trigger(*w, "mnuHomePage");
    // With desktopOpens false the hook reports failure, which gives the second message. Removing
    // the manual then gives the third.
    dialogs.desktopOpens = false;
    settings.setHomePage(QStringLiteral("https://example.org/"));
    trigger(*w, "mnuHomePage");
    std::filesystem::remove_all(mProgram / "help");
    trigger(*w, "mnuHelp1");
    ASSERT_EQ(dialogs.plainTexts.size(), 3u);
    EXPECT_EQ(dialogs.plainTexts[0], QStringLiteral("Die Adresse der Homepage „ftp://example.org/“ in den "
                                                    "Einstellungen ist keine Webadresse (http oder https) und wurde "
                                                    "daher nicht geöffnet."));
    EXPECT_EQ(dialogs.plainTexts[1],
              QStringLiteral("Es konnte kein Webbrowser gestartet werden, um https://example.org/ anzuzeigen."));
    EXPECT_TRUE(dialogs.plainTexts[2].startsWith(QStringLiteral("Das Handbuch kann nicht angezeigt werden")));
    EXPECT_TRUE(dialogs.plainTexts[2].contains(qs(helpFolder() / "index.html")));
}

// One row of the home-page table: the test name suffix, the stored setting, and the address
// expected at the desktop.
struct HomePageCase {
    const char* name;
    const char* setting;  // nullptr: nothing stored
    const char* opened;   // nullptr: refused with a message
};

class HomePageTest : public WindowFixture, public ::testing::WithParamInterface<HomePageCase> {};

TEST_P(HomePageTest, OnlyAWebAddressIsHandedToTheDesktop) {
    const HomePageCase& c = GetParam();
    // When the setting is nullptr nothing is stored, so the built-in default address applies.
    if (c.setting) settings.setHomePage(QString::fromUtf8(c.setting));
    auto w = openWindow();
    w->findChild<QAction*>(QStringLiteral("mnuHomePage"))->trigger();
    if (c.opened) {
        ASSERT_EQ(dialogs.openedUrls.size(), 1u);
        EXPECT_EQ(dialogs.openedUrls[0].toString(), QString::fromUtf8(c.opened));
        EXPECT_TRUE(dialogs.plainTexts.empty());
    } else {
        EXPECT_TRUE(dialogs.openedUrls.empty());
        ASSERT_EQ(dialogs.plainTexts.size(), 1u);
        // A refusal quotes the setting as it was stored, and the log names the handler.
        EXPECT_TRUE(dialogs.plainTexts[0].contains(QString::fromUtf8(c.setting)));
        EXPECT_NE(tarnwick::testing::readFile(errorLogPath()).find("mnuHomePage_Click"), std::string::npos);
    }
}

// The cases accept the default address, https, plain http and a capitalised scheme. They refuse a
// local file, a script, ftp, a scheme with no host, an address with no scheme, and a host with a
// space. The lambda turns each case name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HomePageTest,
    ::testing::Values(HomePageCase{"Default", nullptr, "https://marrowfin.example.org/"},
                      HomePageCase{"Configured", "https://www.example.com/word?lang=de",
                                   "https://www.example.com/word?lang=de"},
                      HomePageCase{"PlainHttp", "http://intranet.example/tools", "http://intranet.example/tools"},
                      HomePageCase{"CapitalScheme", "HTTPS://example.org/", "https://example.org/"},
                      HomePageCase{"LocalFile", "file:///etc/passwd", nullptr},
                      HomePageCase{"Script", "javascript:alert(1)", nullptr},
                      HomePageCase{"OtherScheme", "ftp://example.org/", nullptr},
                      HomePageCase{"NoHost", "https://", nullptr}, HomePageCase{"NoScheme", "www.example.org", nullptr},
                      HomePageCase{"NotAnAddress", "http://exa mple.org", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpMenuTest, ADesktopWithoutABrowserGivesAMessage) {
    // The hook still records the attempt (one opened URL) but reports failure, so a message naming
    // the default address follows.
    dialogs.desktopOpens = false;
    auto w = openWindow();
    trigger(*w, "mnuHomePage");
    ASSERT_EQ(dialogs.openedUrls.size(), 1u);
    ASSERT_EQ(dialogs.plainTexts.size(), 1u);
    EXPECT_TRUE(dialogs.plainTexts[0].contains(QStringLiteral("https://marrowfin.example.org/")));
}

}  // namespace
}  // namespace tarnwick::gui::testing
