#include "gui/desktop/StartupCheck.h"

#include <QDir>
#include <QFileInfo>

#include "base/Paths.h"
#include "gui/GuiText.h"
#include "localisation/LanguageFile.h"
#include "word/find/WordFormLexicon.h"

namespace tarnwick::gui {

QStringList missingPieces() {
    QStringList missing;
    const auto lexicon = word::find::LexiconPaths::fromEnvironment();
    const QDir wordnet(qs(lexicon.wordnetDir));
    for (const char* file : {"verb.exc", "noun.exc", "adj.exc", "adv.exc"})
        if (!wordnet.exists(QLatin1String(file))) {
            missing << QObject::tr(
                           "The word-form lexicon (%1) for \"Find All Word Form\": install the Debian package "
                           "wordnet-base.")
                           .arg(wordnet.filePath(QLatin1String(file)));
            break;
        }
    if (!QFileInfo::exists(qs(lexicon.wordList)))
        missing << QObject::tr("The word list (%1) for \"Find All Word Form\": install the Debian package wamerican.")
                       .arg(qs(lexicon.wordList));
    const QDir languages(qs(languageFolder()));
    if (languages.entryList({QStringLiteral("*.lng")}, QDir::Files).isEmpty())
        missing << QObject::tr(
                       "The language files (%1/*.lng): reinstall the program; its texts stay empty until "
                       "then.")
                       .arg(languages.path());
    return missing;
}

QString missingPiecesText(const QStringList& missing) {
    return QObject::tr(
               "Some parts the program needs are missing:\n\n%1\n\nThe program opens all the same; only what "
               "needs the missing parts fails.")
        .arg(QStringLiteral("• ") + missing.join(QStringLiteral("\n• ")));
}

bool reportInstallation(QTextStream& out) {
    QStringList missing = missingPieces();
    const QString manual = qs(helpFolder() / "index.html");
    if (!QFileInfo::exists(manual)) missing << QObject::tr("The manual (%1): reinstall the program.").arg(manual);
    out << "languages: " << qs(languageFolder()) << "\n";
    out << "help: " << manual << "\n";
    for (const QString& piece : missing) out << "missing: " << piece << "\n";
    out.flush();
    return missing.isEmpty();
}

}  // namespace tarnwick::gui
