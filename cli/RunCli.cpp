/*
 * Runs one command line of the tool. It parses the options, then either prints help or the
 * version, merges reports, lists or undoes journaled runs, saves a project, or runs a search,
 * preview or replacement over the documents. Command::run builds the Application's project from an
 * optional project file and the options, picks the rows, and hands them to runDocuments.
 * runDocuments checks the document source, assembles the batch settings, runs the batch and writes
 * the report. Problems found before a run print a message on the error stream and return
 * kExitNotStarted, and runCli then checks that the output stream took the whole report.
 */
#include "RunCli.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "BatchRun.h"
#include "CliOptions.h"
#include "JournalCommands.h"
#include "OccurrenceTable.h"
#include "PreviewFile.h"
#include "Progress.h"
#include "ReportMerge.h"
#include "RunReport.h"
#include "Sources.h"
#include "StopSignals.h"
#include "app/Application.h"
#include "base/Utf.h"
#include "localisation/LanguageMessages.h"
#include "run/FileSelection.h"
#include "run/NativePath.h"
#include "run/RunJournal.h"

namespace tarnwick::cli {
namespace {

class Command {
public:
    Command(const Environment& environment, std::ostream& out, std::ostream& err)
        : mEnvironment(environment), mOut(out), mErr(err) {}

    int run(const std::vector<std::string>& arguments);

private:
    // Every refusal before documents are touched goes through here, so each has the same prefix
    // and the same exit status.
    int startFailure(const std::string& message) {
        mErr << "tarnwick-cli: " << message << "\n";
        return kExitNotStarted;
    }
    // Streamed as it is made; runCli checks that it all arrived.
    void writeReport(const RunReport& report, bool json) {
        // Pieces are written without checking each one. A failure stays in the stream's state
        // until runCli's flush finds it.
        const RunReport::Sink write = [this](std::string_view piece) {
            mOut.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        };
        if (json) {
            report.writeJson(write);
        } else {
            report.writeText(write);
        }
        mOut.flush();
    }
    // The options that override the project's settings; false with a message
    // when one cannot be applied.
    bool applyOptions(const CliOptions& o, clsProjectWord& project, std::string& error) const;
    int runDocuments(const CliOptions& o, Application& app, Entries& rows, LanguageMessages& messages);
    int merge(const CliOptions& o);

    const Environment& mEnvironment;
    std::ostream& mOut;
    std::ostream& mErr;
};

std::u16string u16(const std::string& s) {
    return text::fromUtf8(s);
}

// A path keeps its bytes through the run, so a name that is not UTF-8 still
// reaches the file it names.
std::u16string pathText(const std::string& bytes) {
    return nativeBytesToText(bytes);
}

bool Command::applyOptions(const CliOptions& o, clsProjectWord& project, std::string& error) const {
    // --folder and --files each set the project's source. When both are given, --files is applied
    // second and wins.
    if (o.folder) {
        project.IsScanFolder = true;
        project.StartFolder = pathText(*o.folder);
    }
    if (o.files) {
        project.IsScanFolder = false;
        project.GetFileNameFromTextFile = pathText(*o.files);
    }
    if (o.pattern) project.FileType = u16(*o.pattern);
    // A project or pattern option that leaves the pattern empty falls back to the default one.
    if (project.FileType.empty()) project.FileType = defaultFileType();
    if (o.subfolders) project.IncudeSubFolder = true;
    if (o.backup) project.BackUpMode = true;
    if (o.keepDates) project.RetainFileDate = true;
    if (o.updateFields) project.UpdateFileCadesBeforeSave = true;
    if (o.ignoreOwnerFiles) project.IgnoreOwnerFiles = true;
    if (o.revisionProperty) project.RevisonDocPropertName = u16(*o.revisionProperty);
    if (o.revisionAuthor) project.RevisionAuthor = u16(*o.revisionAuthor);
    if (o.revisionBy) project.Propertyby = u16(*o.revisionBy);
    // The passwords come from the environment variables the options name, not from the arguments.
    // A named variable that is not set is an error, not an empty password.
    for (const auto& [variable, target] : {std::pair{o.openPasswordEnv, &project.PasswordForOpen},
                                           std::pair{o.writePasswordEnv, &project.PasswordForUnprotect}}) {
        if (!variable) continue;
        const auto value = mEnvironment.find(*variable);
        if (value == mEnvironment.end()) {
            error = "the environment variable " + *variable + " is not set";
            return false;
        }
        *target = u16(value->second);
    }
    return true;
}

int Command::run(const std::vector<std::string>& arguments) {
    ParseResult parsed = parseOptions(arguments);
    if (!parsed.error.empty()) return startFailure(parsed.error + "\nTry 'tarnwick-cli --help'.");
    const CliOptions& o = parsed.options;
    if (o.help) {
        mOut << usageText();
        return kExitDone;
    }
    if (o.version) {
        mOut << "tarnwick-cli " << TARNWICK_VERSION << "\n";
        return kExitDone;
    }

    // Merging, listing runs and undoing need no list or project, so they return before any is
    // loaded, in this order of precedence.
    if (!o.mergeReports.empty()) return merge(o);
    if (o.listRuns) return listRuns(o.json, mOut);
    if (o.undo) return undoRun(*o.undo, o.json, mOut, mErr);

    // A language given without the .lng extension gets it: "German" becomes "German.lng", and
    // "German.lng" is kept as it is.
    std::string language = o.language.value_or("English");
    if (std::filesystem::path(language).extension() != ".lng") language += ".lng";
    gLanguageFile = language;
    LanguageMessages messages(mErr);

    Application app;
    clsProjectWord& project = app.CurrentProject();
    project.FileType = defaultFileType();
    std::string error;
    // Options are applied after the project file, so they override its settings.
    if (o.project && !loadProjectFile(*o.project, app, error)) return startFailure(error);
    if (!applyOptions(o, project, error)) return startFailure(error);

    // The rows: a list file named here, else the project's list (its own rows
    // or the list file it names).
    Entries fileRows;
    Entries* rows = &app.Items();
    // --list always wins. Otherwise, a project that does not keep its rows in its grid reads the
    // list file it names.
    if (o.list || (o.project && !project.IsGrid)) {
        const std::string listPath = o.list ? *o.list : textToNativeBytes(project.LoadSearchFilePath);
        if (listPath.empty()) return startFailure("the project names no list file; give one with --list");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(listPath, ec)) return startFailure("list file not found: " + listPath);
        if (!importListFile(listPath, fileRows, messages, error)) return startFailure(error);
        rows = &fileRows;
        // The project then names the list that was given, which a saved project keeps.
        if (o.list) project.LoadSearchFilePath = pathText(*o.list);
    } else if (!o.project) {
        return startFailure("no search/replace list: give --list FILE or --project FILE\nTry 'tarnwick-cli --help'.");
    }

    if (o.saveProject) {
        // Rows read from a list file are copied into the project's own rows, and IsGrid is set, so
        // the saved project carries the rows themselves rather than a path.
        if (rows != &app.Items()) {
            auto own = std::make_unique<Entries>();
            for (const auto& entry : *rows) own->AddByObject(*entry);
            app.setItems(std::move(own));
            project.IsGrid = true;
        }
        if (!saveProjectFile(*o.saveProject, app, error)) return startFailure(error);
        // Saving a project ends the command without touching any document.
        return kExitDone;
    }
    return runDocuments(o, app, *rows, messages);
}

int Command::runDocuments(const CliOptions& o, Application& app, Entries& rows, LanguageMessages& messages) {
    const clsProjectWord& project = app.CurrentProject();
    // An empty list stops here, with the message the language file gives for it.
    if (rows.Count() < 1) return startFailure(text::toUtf8(LanguageMessages::text(1003)));
    // A project file may supply the document source; without one, --folder or --files must.
    if (!o.folder && !o.files && !o.project)
        return startFailure("no documents: give --folder DIR or --files FILE\nTry 'tarnwick-cli --help'.");
    std::error_code ec;
    if (project.IsScanFolder) {
        const std::string folder = textToNativeBytes(project.StartFolder);
        if (folder.empty()) return startFailure("no folder to scan");
        if (!std::filesystem::exists(folder, ec)) return startFailure("folder not found: " + folder);
        if (!std::filesystem::is_directory(folder, ec)) return startFailure("not a folder: " + folder);
    } else {
        const std::string list = textToNativeBytes(project.GetFileNameFromTextFile);
        if (list.empty()) return startFailure("no file of document paths");
        std::string error;
        // Read only to refuse a missing, unreadable or empty file of paths before anything starts.
        // The paths read here are not passed on.
        const auto paths = readPathList(project.GetFileNameFromTextFile, error);
        if (!paths) {
            if (error == "File not found") return startFailure("file of document paths not found: " + list);
            return startFailure("the file of document paths " + list + ": " + error);
        }
        if (paths->empty()) return startFailure("no document paths in " + list);
    }

    BatchOptions batch;
    // Search-only takes precedence over preview, and with neither, the documents are changed.
    batch.settings.mode = o.searchOnly ? RunMode::SearchOnly : o.preview ? RunMode::Preview : RunMode::Replace;
    // A search lists what it found: the report is what a reader reviews.
    batch.settings.listReplacements = o.preview || o.searchOnly || o.occurrences.has_value();
    batch.settings.listLimit = o.listLimit;
    // What a preview records, an approving run must be given again. (Only
    // they digest: an ordinary run loads no cryptography library.)
    const bool digests = o.preview || o.approve;
    // An approving run computes both digests again and compares them with those the preview
    // stored, so a changed list or changed options refuse the approval.
    const std::string list = digests ? listDigest(rows) : std::string();
    const std::string options = digests ? optionsDigest(project, o.shard) : std::string();
    if (o.approve) {
        std::string error;
        auto preview = readPreview(*o.approve, error);
        if (!preview) return startFailure(error);
        if (preview->listDigest != list)
            return startFailure("the preview " + *o.approve + " was made with another search/replace list");
        if (preview->optionsDigest != options)
            return startFailure("the preview " + *o.approve +
                                " was made with other documents or options (folder or file list, pattern, "
                                "subfolders, fields, revision property, author, owner files, shard)");
        // The approval moves out of the preview into the settings. report.approving below tests it
        // there.
        batch.settings.approval = std::move(preview->approval);
    }
    if (o.fallbackPasswordEnv) {
        const auto value = mEnvironment.find(*o.fallbackPasswordEnv);
        if (value == mEnvironment.end())
            return startFailure("the environment variable " + *o.fallbackPasswordEnv + " is not set");
        batch.settings.fallbackPassword = u16(value->second);
    }
    if (o.soffice) batch.settings.soffice = *o.soffice;
    batch.settings.allowRoundTripLoss = o.allowRoundTripLoss;
    batch.settings.shard = o.shard;
    // documentsAtATime decides from the option, the project's setting and the processor count.
    batch.jobs = tarnwick::documentsAtATime(o.jobs, project.DocumentsAtATime, std::thread::hardware_concurrency());
    // Only a replacing run without --no-journal opens a journal. If none can be begun, the run
    // does not start.
    if (batch.settings.mode == RunMode::Replace && !o.noJournal) {
        const RunSource source{
            project.IsScanFolder,
            textToNativeBytes(project.IsScanFolder ? project.StartFolder : project.GetFileNameFromTextFile)};
        try {
            batch.settings.journal = RunJournal::begin(source, o.journalLimit);
        } catch (const std::exception& e) {
            return startFailure(std::string(e.what()) + "\n(--no-journal runs without one, and cannot be undone)");
        }
    }
    std::vector<std::u16string> findTexts;
    for (const auto& entry : rows) findTexts.push_back(entry->FindWhat);
    RunReport report(std::move(findTexts));
    // Records are listed whenever replacements are listed or an approval is checked.
    report.listsRecords = batch.settings.listReplacements || batch.settings.approval;
    report.approving = batch.settings.approval != nullptr;
    report.listDigest = list;
    report.optionsDigest = options;
    // Only the process's own standard error can be the terminal the line is
    // rewritten on.
    Progress progress(mErr, !o.noProgress && &mErr == &std::cerr && isatty(STDERR_FILENO) == 1);
    runBatch(app, rows, batch, messages, progress, stopRequested(), report);
    if (RunJournal* journal = batch.settings.journal.get()) {
        journal->finish();
        // The report names a run only when the journal recorded at least one document.
        if (journal->documents() > 0) report.run = journal->id();
    }

    // Written even after an interrupt, with the documents that were done.
    writeReport(report, o.json);
    if (report.interrupted) mErr << "tarnwick-cli: interrupted; stopped after the documents in hand\n";
    bool tableWritten = true;
    if (o.occurrences) {
        if (auto error = writeOccurrenceTable(*o.occurrences, report)) {
            mErr << "tarnwick-cli: " << *error << "\n";
            tableWritten = false;
        }
    }
    // Failed documents, an interrupt, or an occurrence table that could not be written each give
    // kExitSomeFailed, so a script can tell these apart from a clean run.
    return (report.anyFailed() || report.interrupted || !tableWritten) ? kExitSomeFailed : kExitDone;
}

int Command::merge(const CliOptions& o) {
    std::optional<std::vector<std::u16string>> pathList;
    if (o.files) {
        std::string error;
        // With --files, the merge orders documents by that list; without it, in folder walk order.
        pathList = readPathList(pathText(*o.files), error);
        if (!pathList) return startFailure("the file of document paths " + *o.files + ": " + error);
        if (pathList->empty()) return startFailure("no document paths in " + *o.files);
    }
    std::string error;
    const auto report = mergeReports(o.mergeReports, pathList ? &*pathList : nullptr, error);
    if (!report) return startFailure(error);
    writeReport(*report, o.json);
    // A merged report with a failed document exits as a run with failures would.
    return report->anyFailed() ? kExitSomeFailed : kExitDone;
}

}  // namespace

int runCli(const std::vector<std::string>& arguments, const Environment& environment, std::ostream& out,
           std::ostream& err) {
    const int status = Command(environment, out, err).run(arguments);
    // A script must not take a run whose report never arrived for a run
    // without findings.
    if (!out.flush()) {
        err << "tarnwick-cli: the report could not be written to standard output\n";
        // This status replaces whatever the command returned, including a start failure.
        return kExitReportNotWritten;
    }
    return status;
}

}  // namespace tarnwick::cli
