// Every window in the chosen language: the keys the windows ask for are in
// each shipped language file, a German window shows no text that is not
// German, access keys do not clash, every control has a name and a
// description for a screen reader, Qt's own texts follow the language, and a
// switch reaches every open window.
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "WindowFixture.h"
#include "gui/AppLanguage.h"
#include "gui/desktop/DesktopOpener.h"
#include "gui/desktop/StartupCheck.h"
#include "gui/frmChangeLanguage.h"
#include "gui/help/frmHelp.h"
#include "gui/results/OpenDoc.h"
#include "gui/results/frmProcessingDocuments.h"
#include "localisation/LanguageFile.h"
#include "support/TempFolder.h"

namespace tarnwick::gui::testing {
namespace {

const std::filesystem::path kSource = TARNWICK_SOURCE_DIR;
constexpr const char* kShipped[] = {"English.lng", "German.lng"};

std::u16string folded(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

using Key = std::pair<std::u16string, std::u16string>;  // section, key; both folded

// The keys a language file holds (whatever their values, empty ones too).
std::set<Key> keysOf(const std::filesystem::path& file) {
    std::set<Key> keys;
    std::ifstream in(file);
    std::string line;
    std::u16string section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = folded(u16(QString::fromStdString(line.substr(1, line.find(']') - 1))));
        } else if (const size_t eq = line.find('='); eq != std::string::npos) {
            keys.emplace(section, folded(u16(QString::fromStdString(line.substr(0, eq)))));
        }
    }
    return keys;
}

// The values of a language file, as the windows show them: without the
// access-key marks, with the line breaks of hints.
QStringList valuesOf(const std::filesystem::path& file) {
    QStringList values;
    QFile in(qs(file));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('['))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        value.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .remove(QLatin1Char('&'));
        if (!value.isEmpty()) values << value;
    }
    return values;
}

// Numbered messages the sources ask for: the four-digit numbers on lines
// that show a message.
std::set<int> messageNumbersInSources() {
    std::set<int> numbers;
    const std::regex showing(R"(message|reportFailure|kReason)");
    const std::regex number(R"(\b(10[0-9]{2})\b)");
    for (const char* folder : {"src", "cli"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(kSource / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                if (line.find("//") != std::string::npos || !std::regex_search(line, showing)) continue;
                for (auto m = std::sregex_iterator(line.begin(), line.end(), number); m != std::sregex_iterator(); ++m)
                    numbers.insert(std::stoi((*m)[1]));
            }
        }
    return numbers;
}

// A control a person or a screen reader works with: what takes input or
// shows a state. The parts of a combo or spin box count as the box, the
// headers and scroll bars as their view.
bool isControl(QWidget* w, QWidget& window) {
    if (w->window() != &window || w->isHidden()) return false;
    for (QWidget* up = w->parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
            qobject_cast<QAbstractItemView*>(up) || up->isHidden())
            return false;
    if (qobject_cast<QHeaderView*>(w)) return false;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w) ||
           qobject_cast<QProgressBar*>(w) || qobject_cast<QTextEdit*>(w);
}

QString describe(QWidget* w) {
    return w->window()->objectName() + QLatin1Char('/') + w->objectName() + QLatin1Char(' ') +
           QLatin1String(w->metaObject()->className());
}

class LanguageCoverageTest : public WindowFixture {
protected:
    ~LanguageCoverageTest() override {
        listenToLanguageKeys({});
        setQtTranslationsFolder(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        gLanguageFile = "English.lng";
        applyLanguage();
    }

    // The windows of the program, open at once: the main window, the
    // processing window in the middle of a run, the manual and the language
    // dialog. The main window owns the others, so it goes last.
    struct Windows {
        std::unique_ptr<frmMain> main;
        std::unique_ptr<frmProcessingDocuments> processing;
        std::unique_ptr<frmHelp> help;
        std::unique_ptr<frmChangeLanguage> language;
        std::vector<QWidget*> all() const { return {main.get(), processing.get(), help.get(), language.get()}; }
    };

    Windows openAll() {
        Windows w;
        w.main = openWindow();
        w.processing = std::make_unique<frmProcessingDocuments>(dialogs, w.main.get());
        w.processing->setProgress(1, 3, QStringLiteral("/letters/a.docx"));
        w.processing->showChangeTotal(false);
        w.help = std::make_unique<frmHelp>(dialogs, qs(kSource / "help" / "index.html"), w.main.get());
        w.help->home();
        w.language = std::make_unique<frmChangeLanguage>(settings, w.main.get());
        for (QWidget* window : w.all()) window->show();
        QApplication::processEvents();
        return w;
    }

    // Opens every file and folder choice of the main window; the scripted
    // dialogs record their titles and filters and cancel them.
    void openEveryFileChoice(frmMain& main) {
        main.OpenProject();
        main.Save(true);
        main.mnuImportList_Click();
        main.mnuExportList_Click();
        child<QAbstractButton>(main, "optLoad(0)")->click();
        child<QAbstractButton>(main, "btnFileName")->click();
        child<QAbstractButton>(main, "cmdBrowse2")->click();
        child<QAbstractButton>(main, "optFileProcess(1)")->click();
        child<QAbstractButton>(main, "cmdBrowse3")->click();
    }
};

TEST_F(LanguageCoverageTest, EveryKeyTheProgramAsksForIsInEachShippedFile) {
    std::set<Key> asked;
    listenToLanguageKeys(
        [&](std::u16string_view section, std::u16string_view key) { asked.emplace(folded(section), folded(key)); });
    {
        Windows w = openAll();
        openEveryFileChoice(*w.main);
        w.processing->showChangeTotal(true);
        w.processing->showFinalText(3);
        w.processing->setCloseCaption();
        const auto ignore = [](const QString&) {};
        OpenDoc(qpath("missing.docx"), false, nullptr, ignore);
        OpenDoc(qpath("no-folder/missing.docx"), false, nullptr, ignore);
        openerFailureText(u"msgNoAssociation");
        openerFailureText(u"msgUnknownError");
        missingPiecesText({QStringLiteral("x")});
    }
    listenToLanguageKeys({});
    for (int number : messageNumbersInSources()) {
        char key[8];
        std::snprintf(key, sizeof key, "%04d", number);
        asked.emplace(number == 1019 ? u"global str" : u"global msg", u16(QLatin1String(key)));
    }
    ASSERT_GT(asked.size(), 100u);
    for (const char* file : kShipped) {
        SCOPED_TRACE(file);
        const std::set<Key> held = keysOf(kSource / "languages" / file);
        for (const auto& [section, key] : asked) {
            // Names and descriptions for a screen reader are asked of every
            // control; only those without a caption of their own need one.
            if (key.ends_with(u".accessiblename") || key.ends_with(u".accessibledescription")) continue;
            EXPECT_TRUE(held.contains({section, key}))
                << "[" << qs(section).toStdString() << "] " << qs(key).toStdString();
        }
    }
}

// The texts a window shows: captions, hints, titles, headings, names and
// descriptions. The items of lists and combo boxes are left out: they are
// the names of search types, places and file types, which list and project
// files store and which stay as they are in every language.
QStringList shownTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window) continue;
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription() << w->windowTitle();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) texts << spin->specialValueText();
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
    }
    for (QAction* action : window.findChildren<QAction*>())
        // A recent file's item shows its path.
        if (!action->isSeparator() && action->data().isNull()) texts << action->text() << action->toolTip();
    return texts;
}

// A text is German when it is one of the file's texts (placeholders filled
// with anything), or is made of them with nothing but punctuation and
// numbers between.
class GermanTexts {
public:
    explicit GermanTexts(const QStringList& values) : mValues(values) {
        std::sort(mValues.begin(), mValues.end(),
                  [](const QString& a, const QString& b) { return a.size() > b.size(); });
        for (const QString& v : values) {
            if (!v.contains(QLatin1Char('%'))) continue;
            // Escaping keeps the placeholders' letters and marks their "%".
            QString pattern = QRegularExpression::escape(v);
            pattern.replace(QStringLiteral("\\%s"), QStringLiteral(".*"))
                .replace(QRegularExpression(QStringLiteral("\\\\%d[12]?")), QStringLiteral("\\d+"));
            mPatterns.emplace_back(QRegularExpression::anchoredPattern(pattern),
                                   QRegularExpression::DotMatchesEverythingOption);
        }
    }
    bool holds(QString text) const {
        text.remove(QLatin1Char('&'));
        for (const auto& p : mPatterns)
            if (p.match(text).hasMatch()) return true;
        for (const QString& v : mValues)
            if (v.size() >= 3 || v == text) text.remove(v);
        return !text.contains(QRegularExpression(QStringLiteral("\\p{L}")));
    }

private:
    QStringList mValues;
    std::vector<QRegularExpression> mPatterns;
};

TEST_F(LanguageCoverageTest, AGermanWindowShowsNoTextThatIsNotGerman) {
    gLanguageFile = "German.lng";
    applyLanguage();
    Windows w = openAll();
    openEveryFileChoice(*w.main);
    const GermanTexts german(valuesOf(kSource / "languages" / "German.lng"));
    // The manual is written in English only; its page names the window.
    const QString manualPage = w.help->windowTitle().section(QStringLiteral(" - "), 0, 0);
    QStringList english;
    auto check = [&](const QString& where, const QString& text) {
        if (!text.trimmed().isEmpty() && !german.holds(text)) english << where + QStringLiteral(": ") + text;
    };
    for (QWidget* window : w.all()) {
        QString shown = window->windowTitle();
        if (window == w.help.get()) shown.remove(manualPage);
        check(window->objectName(), shown);
        for (const QString& text : shownTexts(*window))
            if (text != window->windowTitle()) check(window->objectName(), text);
    }
    ASSERT_EQ(dialogs.fileTitles.size(), 7u);
    for (const QString& title : dialogs.fileTitles) check(QStringLiteral("file dialog"), title);
    for (const QString& filter : dialogs.fileFilters)
        for (const QString& type : filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
            check(QStringLiteral("file type"), type.section(QStringLiteral(" ("), 0, 0));
    check(QStringLiteral("message box title"), QApplication::applicationDisplayName());
    QString openFailure;
    OpenDoc(qpath("missing.docx"), false, nullptr, [&](const QString& why) { openFailure = why; });
    check(QStringLiteral("open a document"), openFailure);
    check(QStringLiteral("start-up check"), missingPiecesText({}));
    EXPECT_TRUE(english.isEmpty()) << english.join(QLatin1Char('\n')).toStdString();
}

// Access keys: the menu bar, the buttons under the tabs and the controls of
// the tab in front are reachable together; each menu is a level of its own.
TEST_F(LanguageCoverageTest, AccessKeysAreUniqueInEveryWindowInEachShippedLanguage) {
    for (const char* file : kShipped) {
        SCOPED_TRACE(file);
        gLanguageFile = file;
        Windows w = openAll();
        QStringList clashes;
        auto checkLevel = [&](const QString& where, const QStringList& captions) {
            std::map<QString, QString> taken;
            for (const QString& caption : captions) {
                const QString key = QKeySequence::mnemonic(caption).toString();
                if (key.isEmpty()) continue;
                if (auto [at, fresh] = taken.emplace(key, caption); !fresh)
                    clashes << where + QStringLiteral(": ") + at->second + QStringLiteral(" / ") + caption;
            }
        };
        auto visibleCaptions = [](QWidget& window, QWidget& within) {
            QStringList captions;
            for (QWidget* c : within.findChildren<QWidget*>()) {
                if (!c->isVisibleTo(&window)) continue;
                if (auto* button = qobject_cast<QAbstractButton*>(c)) captions << button->text();
                if (auto* label = qobject_cast<QLabel*>(c); label && label->buddy()) captions << label->text();
            }
            return captions;
        };
        auto* tabs = child<QTabWidget>(*w.main, "SSTab1");
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            QStringList captions = visibleCaptions(*w.main, *w.main->centralWidget());
            for (QAction* menu : w.main->menuBar()->actions()) captions << menu->text();
            for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
            checkLevel(QStringLiteral("main window, tab %1").arg(tab), captions);
        }
        for (QMenu* menu : w.main->findChildren<QMenu*>()) {
            QStringList captions;
            for (QAction* item : menu->actions()) captions << item->text();
            checkLevel(menu->objectName(), captions);
        }
        for (QWidget* window : {static_cast<QWidget*>(w.processing.get()), static_cast<QWidget*>(w.help.get()),
                                static_cast<QWidget*>(w.language.get())}) {
            QStringList captions = visibleCaptions(*window, *window);
            for (QAction* action : window->findChildren<QAction*>()) captions << action->text();
            checkLevel(window->objectName(), captions);
        }
        EXPECT_TRUE(clashes.isEmpty()) << clashes.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LanguageCoverageTest, EveryControlHasANameAndADescriptionForAScreenReader) {
    for (const char* file : kShipped) {
        SCOPED_TRACE(file);
        gLanguageFile = file;
        Windows w = openAll();
        QStringList unnamed;
        int controls = 0;
        for (QWidget* window : w.all()) {
            // The main window's tabs hide the controls of all but one.
            auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("SSTab1"));
            for (int tab = 0; tab < (tabs ? tabs->count() : 1); ++tab) {
                if (tabs) tabs->setCurrentIndex(tab);
                for (QWidget* c : window->findChildren<QWidget*>()) {
                    if (!isControl(c, *window) || !c->isVisibleTo(window)) continue;
                    ++controls;
                    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
                    ASSERT_TRUE(a) << describe(c).toStdString();
                    // "..." says nothing: a name holds a word.
                    if (!a->text(QAccessible::Name).contains(QRegularExpression(QStringLiteral("\\p{L}"))))
                        unnamed << QStringLiteral("no name: ") + describe(c);
                    // Qt's tab bar keeps its description to itself.
                    if (a->text(QAccessible::Description).trimmed().isEmpty() &&
                        (!qobject_cast<QTabBar*>(c) || c->accessibleDescription().isEmpty()))
                        unnamed << QStringLiteral("no description: ") + describe(c);
                }
            }
        }
        EXPECT_GT(controls, 40);
        unnamed.removeDuplicates();
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LanguageCoverageTest, ASwitchReachesEveryOpenWindowAndKeepsTheRunsState) {
    Windows w = openAll();
    w.processing->showFinalText(3);
    w.processing->setCloseCaption();
    w.language.reset();
    dialogs.onDialog = [](QDialog& d) {
        auto* list = d.findChild<QComboBox*>(QStringLiteral("cboLanguage"));
        list->setCurrentIndex(list->findText(QStringLiteral("German")));
        d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return d.result();
    };
    w.main->mnuChangeLanguage_Click();

    EXPECT_EQ(w.main->windowTitle(), QStringLiteral("Unbenannt - Marrowfin für Word"));
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Marrowfin für Word"));
    // Qt adds the display name to a title that does not end with it: these
    // name the product themselves, and once.
    for (QWidget* window : {static_cast<QWidget*>(w.main.get()), static_cast<QWidget*>(w.help.get())})
        EXPECT_TRUE(window->windowTitle().endsWith(QApplication::applicationDisplayName()))
            << window->windowTitle().toStdString();
    EXPECT_EQ(child<QTabWidget>(*w.main, "SSTab1")->tabText(2), QStringLiteral("Optionen"));
    EXPECT_EQ(child<QToolBar>(*w.main, "tblTarnwick")->windowTitle(), QStringLiteral("Werkzeugleiste"));

    frmProcessingDocuments& p = *w.processing;
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Dokumente werden bearbeitet"));
    EXPECT_EQ(child<QTabWidget>(p, "SSTab1")->tabText(3), QStringLiteral("Fehler"));
    // The run has ended: the button still closes, the texts still tell the outcome.
    EXPECT_EQ(child<QPushButton>(p, "cmdOK")->text(), QStringLiteral("&Schließen"));
    EXPECT_EQ(child<QLabel>(p, "lblDocChanged")->text(), QStringLiteral("Fertig: 0 von 3 Dokumenten geändert."));
    EXPECT_EQ(child<QLabel>(p, "lblChangesMade")->text(), QStringLiteral("Ersetzungen: 0"));

    EXPECT_EQ(child<QAction>(*w.help, "cmdBack")->text(), QStringLiteral("Zurück"));
    EXPECT_EQ(w.help->windowTitle(), QStringLiteral("Contents - Marrowfin für Word"));
}

TEST_F(LanguageCoverageTest, AProcessingWindowMidRunKeepsItsProgressAcrossASwitch) {
    Windows w = openAll();
    gLanguageFile = "German.lng";
    applyLanguage();
    frmProcessingDocuments& p = *w.processing;
    EXPECT_EQ(child<QPushButton>(p, "cmdOK")->text(), QStringLiteral("&Anhalten"));
    EXPECT_EQ(child<QLabel>(p, "lblDocChanged")->text(),
              QStringLiteral("Dokument 1 von 3 wird bearbeitet: /letters/a.docx"));
    EXPECT_EQ(child<QLabel>(p, "lblChangesMade")->text(), QStringLiteral("Ersetzungen: 0"));
}

TEST_F(LanguageCoverageTest, TheHelpWindowNamesTheProductOnce) {
    Windows w = openAll();
    EXPECT_EQ(w.help->windowTitle(), QStringLiteral("Contents - Marrowfin for Word"));
}

// Qt's own texts: a message box's buttons, a text box's context menu, the
// file dialog's labels.
QStringList qtTexts() {
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    return {box.button(QMessageBox::Yes)->text(), menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0),
            lookIn ? lookIn->text() : QString()};
}

TEST_F(LanguageCoverageTest, QtsOwnTextsFollowTheLanguageWhenItsTranslationsAreInstalled) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFile::exists(folder + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translations are not installed (Debian package qt6-translations-l10n)";
    const QStringList english{QStringLiteral("&Yes"), QStringLiteral("&Undo"), QStringLiteral("Look in:")};
    ASSERT_EQ(qtTexts(), english);
    gLanguageFile = "German.lng";
    applyLanguage();
    EXPECT_EQ(qtTexts(),
              (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Rückgängig"), QStringLiteral("Suchen in:")}));
    gLanguageFile = "English.lng";
    applyLanguage();
    EXPECT_EQ(qtTexts(), english);
}

TEST_F(LanguageCoverageTest, WithoutQtsTranslationsTheProgramsTextsStillChange) {
    tarnwick::testing::TempFolder empty;
    setQtTranslationsFolder(qs(empty.path()));
    auto w = openWindow();
    gLanguageFile = "German.lng";
    applyLanguage();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Unbenannt - Marrowfin für Word"));
    EXPECT_EQ(qtTexts().value(0), QStringLiteral("&Yes"));
}

TEST_F(LanguageCoverageTest, TheLocaleComesFromTheFileOrItsName) {
    tarnwick::testing::writeFile(mProgram / "Languages" / "Deutsch (Schweiz).lng", "[Language]\nLocale=de_CH\n");
    tarnwick::testing::writeFile(mProgram / "Languages" / "Klingon.lng", "[frmMain]\nfrmMain.caption=x\n");
    const std::pair<const char*, const char*> cases[] = {
        {"English.lng", "en"}, {"German.lng", "de"}, {"Deutsch (Schweiz).lng", "de_CH"}, {"Klingon.lng", ""}};
    for (const auto& [file, locale] : cases) {
        gLanguageFile = file;
        EXPECT_EQ(languageLocale(), QLatin1String(locale)) << file;
    }
}

// A file dialog the desktop draws speaks the system's language: where ours
// is another, Qt's own dialog (which speaks ours) is used instead.
TEST_F(LanguageCoverageTest, FileDialogsAreQtsOwnWhereTheChosenLanguageIsNotTheSystems) {
    const struct {
        const char* chosen;
        const char* system;
        bool sandboxed;
        bool own;
    } cases[] = {
        {"de", "en_US", false, true},     {"en", "de_DE", false, true},  {"de", "de_AT", false, false},
        {"de_CH", "de_DE", false, false}, {"en", "en_GB", false, false}, {"", "fr_FR", false, false},
        {"de", "en_US", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ownFileDialogs(QLatin1String(c.chosen), QLocale(QLatin1String(c.system)), c.sandboxed), c.own)
            << c.chosen << " on " << c.system << (c.sandboxed ? " in a sandbox" : "");

    // The options the program opens its dialogs with follow the chosen language.
    for (const auto& [file, language] : {std::pair{"German.lng", QLocale::German}, {"English.lng", QLocale::English}}) {
        gLanguageFile = file;
        EXPECT_EQ(fileDialogOptions().testFlag(QFileDialog::DontUseNativeDialog),
                  QLocale::system().language() != language)
            << file;
    }
}

}  // namespace
}  // namespace tarnwick::gui::testing
