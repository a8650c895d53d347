// tarnwick-cli: a run of the search/replace list over many documents, for
// scripts and servers. Reads the same project and list files as the desktop
// program, runs the same engine, and prints the report.
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "BatchRun.h"
#include "CliOptions.h"
#include "Progress.h"
#include "RunReport.h"
#include "Sources.h"
#include "app/Application.h"
#include "base/Utf.h"
#include "localisation/LanguageMessages.h"
#include "run/FileSelection.h"
#include "run/RunFlags.h"

#ifndef TARNWICK_VERSION
#define TARNWICK_VERSION "0.0.0"
#endif

namespace {

using namespace tarnwick;
using namespace tarnwick::cli;

volatile std::sig_atomic_t gInterrupted = 0;

extern "C" void onInterrupt(int) {
    gInterrupted = 1;
}

void installInterruptHandler() {
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // A second interrupt ends the program at once; that is safe too, since
    // every document is replaced whole or not at all.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int startFailure(const std::string& message) {
    std::cerr << "tarnwick-cli: " << message << "\n";
    return 2;
}

std::u16string u16(const std::string& s) {
    return text::fromUtf8(s);
}

}  // namespace

int main(int argc, char** argv) {
    // From the start: an interrupt while the list is read must not kill the
    // program mid-way either (the run then ends before its first document).
    installInterruptHandler();
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = parseOptions(args);
    if (!parsed.error.empty()) return startFailure(parsed.error + "\nTry 'tarnwick-cli --help'.");
    const CliOptions& o = parsed.options;
    if (o.help) {
        std::cout << usageText();
        return 0;
    }
    if (o.version) {
        std::cout << "tarnwick-cli " << TARNWICK_VERSION << "\n";
        return 0;
    }

    std::string language = o.language.value_or("English");
    if (std::filesystem::path(language).extension() != ".lng") language += ".lng";
    gLanguageFile = language;
    LanguageMessages messages(std::cerr);

    Application app;
    clsProjectWord& project = app.CurrentProject();
    project.FileType = std::u16string(kDefaultFileType);
    if (o.project) {
        std::string error;
        if (!loadProjectFile(*o.project, app, error)) return startFailure(error);
    }
    if (o.folder) {
        project.IsScanFolder = true;
        project.StartFolder = u16(*o.folder);
    }
    if (o.files) {
        project.IsScanFolder = false;
        project.GetFileNameFromTextFile = u16(*o.files);
    }
    if (o.pattern) project.FileType = u16(*o.pattern);
    if (project.FileType.empty()) project.FileType = std::u16string(kDefaultFileType);
    if (o.subfolders) project.IncudeSubFolder = true;
    if (o.backup) project.BackUpMode = true;
    if (o.keepDates) project.RetainFileDate = true;
    if (o.updateFields) project.UpdateFileCadesBeforeSave = true;
    if (o.ignoreOwnerFiles) project.IgnoreOwnerFiles = true;
    if (o.revisionProperty) project.RevisonDocPropertName = u16(*o.revisionProperty);
    if (o.revisionBy) project.Propertyby = u16(*o.revisionBy);
    for (const auto& [variable, target] : {std::pair{o.openPasswordEnv, &project.PasswordForOpen},
                                           std::pair{o.writePasswordEnv, &project.PasswordForUnprotect}}) {
        if (!variable) continue;
        const char* value = std::getenv(variable->c_str());
        if (!value) return startFailure("the environment variable " + *variable + " is not set");
        *target = u16(value);
    }

    // The rows: a list file named here, else the project's list (its own rows
    // or the list file it names).
    Entries fileRows;
    Entries* rows = &app.Items();
    if (o.list || (o.project && !project.IsGrid)) {
        const std::string listPath = o.list ? *o.list : text::toUtf8(project.LoadSearchFilePath);
        if (listPath.empty()) return startFailure("the project names no list file; give one with --list");
        std::error_code ec;
        if (!std::filesystem::is_regular_file(listPath, ec)) return startFailure("list file not found: " + listPath);
        std::string error;
        if (!importListFile(listPath, fileRows, messages, error)) return startFailure(error);
        rows = &fileRows;
        if (o.list) project.LoadSearchFilePath = u16(*o.list);
    } else if (!o.project) {
        return startFailure("no search/replace list: give --list FILE or --project FILE\nTry 'tarnwick-cli --help'.");
    }

    if (o.saveProject) {
        if (rows != &app.Items()) {
            auto own = std::make_unique<Entries>();
            for (const auto& entry : *rows) own->AddByObject(*entry);
            app.setItems(std::move(own));
            project.IsGrid = true;
        }
        std::string error;
        if (!saveProjectFile(*o.saveProject, app, error)) return startFailure(error);
        return 0;
    }

    if (rows->Count() < 1) return startFailure(text::toUtf8(LanguageMessages::text(1003)));
    if (!o.folder && !o.files && !o.project)
        return startFailure("no documents: give --folder DIR or --files FILE\nTry 'tarnwick-cli --help'.");
    std::error_code ec;
    if (project.IsScanFolder) {
        const std::string folder = text::toUtf8(project.StartFolder);
        if (folder.empty()) return startFailure("no folder to scan");
        if (!std::filesystem::exists(folder, ec)) return startFailure("folder not found: " + folder);
        if (!std::filesystem::is_directory(folder, ec)) return startFailure("not a folder: " + folder);
    } else {
        const std::string list = text::toUtf8(project.GetFileNameFromTextFile);
        if (list.empty()) return startFailure("no file of document paths");
        if (!std::filesystem::is_regular_file(list, ec))
            return startFailure("file of document paths not found: " + list);
    }

    BatchOptions batch;
    batch.searchOnly = o.searchOnly;
    batch.jobs = o.jobs ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::u16string> findTexts;
    for (const auto& entry : *rows) findTexts.push_back(entry->FindWhat);
    RunReport report(findTexts);
    Progress progress(!o.noProgress);
    runBatch(app, *rows, batch, messages, progress, gInterrupted, report);

    const std::string out = o.json ? report.json() : report.text();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    if (report.interrupted) std::cerr << "tarnwick-cli: interrupted; stopped after the documents in hand\n";
    return (report.anyFailed() || report.interrupted) ? 1 : 0;
}
