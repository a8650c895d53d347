/*
 * Registers the project type for the current user. It writes the files from desktopFiles below the
 * user's XDG data folder, makes the program the default for the MIME type in mimeapps.list, and
 * refreshes the MIME and desktop caches with their command-line tools. A file is rewritten only
 * when its content differs and HomeWrites raises no refusal, and problems are collected in
 * RegistrationResult rather than thrown. DesktopFolders::fromEnvironment supplies the folders from
 * HOME, XDG_DATA_DIRS, xdgDataHome and xdgConfigHome; RegisterFileType runs everything with those
 * folders and logs the first failure.
 */
#include "gui/desktop/FileAssociation.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "base/AtomicFile.h"
#include "base/ErrorLog.h"
#include "base/XdgFolders.h"
#include "gui/GuiText.h"
#include "gui/desktop/HomeWrites.h"
#include "gui/desktop/MimeAppsList.h"

namespace tarnwick::gui {
namespace {

// A refresh normally takes well under a second; a hanging tool must not hold
// up the start of the program for long.
constexpr int kToolTimeoutMs = 20000;

// exists says whether the file could be opened; a missing or unreadable file reads as empty.
std::string readAll(const std::filesystem::path& file, bool& exists) {
    std::ifstream in(file, std::ios::binary);
    exists = bool(in);
    return exists ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Replaces the file when its content differs and it may be written; true
// when it was written.
bool writeIfChanged(const std::filesystem::path& file, const QByteArray& content, const HomeWrites& home,
                    RegistrationResult& result) {
    bool exists = false;
    // A missing file compares equal to empty content, so exists is checked as well: an empty file
    // that is wanted still gets created.
    if (readAll(file, exists) == content.toStdString() && exists) return false;
    // A refusal is recorded as a failure and nothing is written.
    if (const std::string refusal = home.refusal(file); !refusal.empty()) {
        result.failures.push_back(refusal);
        return false;
    }
    std::error_code ec;
    // The parent folders are made first; if that fails, the atomic replace is skipped and the
    // error is reported against the file.
    std::filesystem::create_directories(file.parent_path(), ec);
    if (!ec) ec = replaceFileAtomically(file, std::string_view(content.constData(), size_t(content.size())));
    if (ec) {
        result.failures.push_back(file.string() + ": " + ec.message());
        return false;
    }
    // Only files actually replaced are listed as written.
    result.written.push_back(file);
    return true;
}

// Runs a cache tool found on PATH with its argument vector (no shell); false
// when it is not installed or fails.
bool runTool(const QString& name, const QStringList& arguments, RegistrationResult& result) {
    // A tool that is not on PATH counts as not run and adds no failure.
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty()) return false;
    QProcess process;
    // MergedChannels lets the failure text quote both standard output and standard error.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // After 20 seconds the tool is killed and waited for, so no process outlives this call.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.failures.push_back(name.toStdString() + " did not finish");
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        result.failures.push_back(name.toStdString() +
                                  " failed: " + QString::fromLocal8Bit(process.readAll()).trimmed().toStdString());
        return false;
    }
    return true;
}

}  // namespace

// An unset or empty XDG_DATA_DIRS falls back to /usr/local/share:/usr/share, and relative entries
// are dropped.
DesktopFolders DesktopFolders::fromEnvironment() {
    const char* home = std::getenv("HOME");
    std::vector<std::filesystem::path> dataDirs;
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    const QString list = dirs && *dirs ? QString::fromLocal8Bit(dirs) : QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (dir.startsWith(QLatin1Char('/'))) dataDirs.push_back(fsPath(dir));
    // A HOME that is unset or not absolute becomes an empty path.
    return {xdgDataHome(), xdgConfigHome(),
            home && *home == '/' ? std::filesystem::path(home) : std::filesystem::path(), std::move(dataDirs)};
}

RegistrationResult registerFileType(const FileType& type, const QString& program, const DesktopFolders& folders) {
    RegistrationResult result;
    // Every write and cache refresh below first asks home for a refusal.
    const HomeWrites home(folders.home, {folders.dataHome, folders.configHome});
    bool mimeChanged = false;
    bool entryChanged = false;
    std::error_code ec;
    bool installed = false;
    // When any system data folder already holds the desktop entry, the per-user copy is skipped;
    // the MIME package and the icons are still written. An error from exists counts as not found.
    for (const auto& dir : folders.dataDirs)
        installed = installed || std::filesystem::exists(dir / "applications" / desktopFileId(type).toStdString(), ec);
    for (const auto& file : desktopFiles(type, program)) {
        // Compares only the first path component, so applications/<id>.desktop is the one file
        // skipped.
        if (installed && *file.relative.begin() == "applications") continue;
        const bool changed = writeIfChanged(folders.dataHome / file.relative, file.content, home, result);
        const auto top = *file.relative.begin();
        // |= keeps a change seen on any file of its group; the icons change neither flag.
        if (top == "mime") mimeChanged |= changed;
        if (top == "applications") entryChanged |= changed;
    }

    const auto mimeapps = folders.configHome / "mimeapps.list";
    bool exists = false;
    // A missing mimeapps.list reads as an empty list.
    const std::string bytes = readAll(mimeapps, exists);
    const QString list = QString::fromUtf8(bytes);
    // Entries of other programs that are not UTF-8 would not survive the
    // round trip: such a list is left alone.
    if (list.toUtf8().toStdString() != bytes) {
        // A list that fails the UTF-8 round trip is recorded as a failure and neither read further
        // nor written.
        result.failures.push_back(mimeapps.string() + " is not UTF-8 text; left as it is");
    } else if (const QString updated = withDefaultApplication(list, mimeTypeName(type), desktopFileId(type));
               updated != list) {
        writeIfChanged(mimeapps, updated.toUtf8(), home, result);
    }

    // A cache that is missing was never built here (or was removed): build it
    // even when the sources stand unchanged.
    const auto mime = folders.dataHome / "mime";
    // The cache tools write into these folders too.
    const auto refuse = [&](const std::filesystem::path& folder) {
        const std::string refusal = home.refusal(folder);
        if (!refusal.empty()) result.failures.push_back(refusal);
        return !refusal.empty();
    };
    // Example: with no mime.cache yet, the tool runs even if no MIME file changed;
    // mimeCacheRefreshed stays false when the folder is refused, the tool is missing or it fails.
    if ((mimeChanged || !std::filesystem::exists(mime / "mime.cache", ec)) && !refuse(mime))
        result.mimeCacheRefreshed = runTool(QStringLiteral("update-mime-database"), {qs(mime)}, result);
    const auto applications = folders.dataHome / "applications";
    // The desktop cache follows the same rule, its tool run quietly with -q on the applications
    // folder.
    if ((entryChanged || !std::filesystem::exists(applications / "mimeinfo.cache", ec)) && !refuse(applications))
        result.desktopCacheRefreshed =
            runTool(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), qs(applications)}, result);
    return result;
}

// Collected failures are logged as a single failure, the first one, with code 5; a std::exception
// thrown on the way is logged as well.
void RegisterFileType(const FileType& type, const QString& program) {
    RoutineLog log("RegisterFileType", Origin::Module, "FileAssociation");
    try {
        log.step(10);
        const auto result = registerFileType(type, program, DesktopFolders::fromEnvironment());
        if (!result.failures.empty()) log.fail(5, result.failures.front());
    } catch (const std::exception& e) {
        log.fail(e);
    }
}

}  // namespace tarnwick::gui
