/*
 * Checks that files the program needs but does not build itself are installed: the word-form
 * lexicon, the word list, the language files and, for the report, the manual. Each missing piece
 * becomes one line of text. The text is taken from the language file's "StartupCheck" section,
 * with English as the fallback. missingPiecesText joins the lines into one message.
 * reportInstallation writes the folders and the missing pieces to a stream.
 */
#include "gui/desktop/StartupCheck.h"

#include <QDir>
#include <QFileInfo>

#include "base/Paths.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "word/find/WordFormLexicon.h"

namespace tarnwick::gui {
namespace {

// The check names missing language files too, so its texts cannot rely on
// them: the English text stands in for one the language file lacks. A line
// break is written "\n" in the file.
QString checkText(const char16_t* key, const char* english, const QString& path) {
    // Replaces "\n" before "%s", so a path containing a backslash and n is not turned into a line
    // break; every "%s" receives the path.
    QString text = qs(ReadLngValue(u"StartupCheck", key));
    if (text.isEmpty()) text = QString::fromUtf8(english);
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("%s"), path);
}

}  // namespace

QStringList missingPieces() {
    QStringList missing;
    const auto lexicon = word::find::LexiconPaths::fromEnvironment();
    const QDir wordnet(qs(lexicon.wordnetDir));
    // Names only the first missing exception file, so the lexicon takes one line however many are
    // missing.
    for (const char* file : {"verb.exc", "noun.exc", "adj.exc", "adv.exc"})
        if (!wordnet.exists(QLatin1String(file))) {
            missing << checkText(u"msgLexicon",
                                 "The word-form lexicon (%s) for \"Find All Word Form\": install the Debian package "
                                 "wordnet-base.",
                                 wordnet.filePath(QLatin1String(file)));
            break;
        }
    if (!QFileInfo::exists(qs(lexicon.wordList)))
        missing << checkText(u"msgWordList",
                             "The word list (%s) for \"Find All Word Form\": install the Debian package wamerican.",
                             qs(lexicon.wordList));
    const QDir languages(qs(languageFolder()));
    // Any single .lng file in the folder is enough.
    if (languages.entryList({QStringLiteral("*.lng")}, QDir::Files).isEmpty())
        missing << checkText(u"msgLanguages",
                             "The language files (%s/*.lng): reinstall the program; its texts stay empty until then.",
                             languages.path());
    return missing;
}

QString missingPiecesText(const QStringList& missing) {
    return checkText(u"msgMissing",
                     "Some parts the program needs are missing:\\n\\n%s\\n\\nThe program opens all the same; only what "
                     "needs the missing parts fails.",
                     QStringLiteral("• ") + missing.join(QStringLiteral("\n• ")));
}

bool reportInstallation(QTextStream& out) {
    QStringList missing = missingPieces();
    // The manual is checked only for this report, not in the check shown at start.
    const QString manual = qs(helpFolder() / "index.html");
    if (!QFileInfo::exists(manual))
        missing << checkText(u"msgManual", "The manual (%s): reinstall the program.", manual);
    out << "languages: " << qs(languageFolder()) << "\n";
    out << "help: " << manual << "\n";
    for (const QString& piece : missing) out << "missing: " << piece << "\n";
    out.flush();
    // True only when nothing at all is missing.
    return missing.isEmpty();
}

}  // namespace tarnwick::gui
