/*
 * Decides from the [Journal] settings whether a replacing run keeps a journal, and if so starts
 * one for the project's documents.
 */
#include "gui/journal/JournalSetting.h"

#include "run/NativePath.h"

namespace tarnwick::gui {

std::shared_ptr<RunJournal> journalForRun(const SettingsStore& settings, const clsProjectWord& project) {
    // Keep set to false, 0 or no, in any case and with any spaces around it, turns journals off;
    // any other value, or none, keeps them.
    const QString keep = settings.value(QStringLiteral("Journal"), QStringLiteral("Keep")).trimmed().toLower();
    if (keep == QStringLiteral("false") || keep == QStringLiteral("0") || keep == QStringLiteral("no")) return {};
    const QString limitText = settings.value(QStringLiteral("Journal"), QStringLiteral("Limit")).trimmed();
    const JournalLimit limit = parseJournalLimit(limitText.toStdString()).value_or(JournalLimit{});
    // The source is the start folder when scanning, and the list file otherwise.
    const RunSource source{
        project.IsScanFolder,
        textToNativeBytes(project.IsScanFolder ? project.StartFolder : project.GetFileNameFromTextFile)};
    return RunJournal::begin(source, limit);
}

}  // namespace tarnwick::gui
