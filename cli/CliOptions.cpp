/*
 * Builds the command line's help text and turns the argument list into CliOptions, stopping at the
 * first problem with a message in result.error. parseOptions walks the arguments once. It matches
 * each name against a table of flags that take no value and a table of string options, and holds
 * the four numeric options as text until the walk ends. Both "--name=value" and "--name value" are
 * accepted. After the walk the numeric texts are converted and the forbidden combinations
 * rejected, in a fixed order, so only the first error found is reported.
 */
#include "CliOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include "base/DocumentFormats.h"
#include "base/Utf.h"

namespace tarnwick::cli {

namespace {

// The --pattern line offers the File Type groups of the window: the first is the default.
std::string patternHelp() {
    // The first pattern is shown as the default, and the loop starts at 1 to list the others.
    // Every pattern but the first listed gets a ", " before its opening quote: patterns {A, B, C}
    // give "B", "C" after "also".
    const std::vector<std::u16string>& patterns = fileTypePatterns();
    std::string others;
    for (size_t i = 1; i < patterns.size(); ++i) others += (i > 1 ? ", \"" : "\"") + text::toUtf8(patterns[i]) + "\"";
    return "  --pattern PATTERN         file-type pattern (default \"" + text::toUtf8(patterns.front()) +
           "\"; also\n                            " + others + ")\n";
}

}  // namespace

// The pattern line and the list-limit default are built when the text is built, from
// fileTypePatterns and kMaxListedRecords, so the help follows those values.
std::string usageText() {
    return "Usage: tarnwick-cli (--project FILE | --list FILE) (--folder DIR | --files FILE) [options]\n"
           "\n"
           "Finds and replaces text in many Word documents in one run, or only counts it.\n"
           "\n"
           "  --project FILE            settings and list from a project file (.mfs); the options below override it\n"
           "  --list FILE               the search/replace list from a list file (.csv, .tab, .xls, .xlsx)\n"
           "  --folder DIR              scan DIR for documents\n" +
           patternHelp() +
           "  --subfolders              also scan subfolders\n"
           "  --files FILE              take the document paths from a text file (one path a line)\n"
           "  --search-only             count only, listing each occurrence with its context; nothing is\n"
           "                            replaced or saved\n"
           "  --preview                 replace in memory only and list each replacement with its context;\n"
           "                            nothing is saved\n"
           "  --list-limit N            list at most N replacements or occurrences per document (default " +
           std::to_string(kMaxListedRecords) +
           ";\n"
           "                            0: every one); approving a preview makes only what it listed\n"
           "  --approve PREVIEW.json    make only the replacements listed in that --preview --json report\n"
           "                            and not marked \"approved\": false, in documents unchanged since\n"
           "  --occurrences FILE        also write the listed replacements or occurrences as a table (.csv,\n"
           "                            .xlsx)\n"
           "  --backup                  copy each document to a backup file before it is opened\n"
           "  --keep-dates              keep each document's access and modification times\n"
           "  --update-fields           update fields whose codes were changed\n"
           "  --ignore-owner-files      process documents that owner or lock files mark as open elsewhere\n"
           "  --revision-property NAME  custom document property holding a revision number\n"
           "  --revision-by AMOUNT      amount added to the revision number of each document\n"
           "  --revision-author NAME    author of the tracked changes recorded in documents that track\n"
           "                            changes (default: the project's, else your account's full name)\n"
           "  --open-password-env VAR   open password, read from the environment variable VAR\n"
           "  --write-password-env VAR  write password, read from the environment variable VAR\n"
           "  --fallback-password-env VAR\n"
           "                            password tried when neither of the two above is given, read from the\n"
           "                            environment variable VAR (empty: none; default: the site password)\n"
           "  --soffice PATH            LibreOffice's soffice, for documents in older and other formats (default:\n"
           "                            $TARNWICK_SOFFICE, else soffice on PATH)\n"
           "  --allow-round-trip-loss   save documents in older formats back although the conversion drops\n"
           "                            what they hold besides text (macros); otherwise they fail\n"
           "  --jobs N                  documents processed in parallel (default: the project's number, else\n"
           "                            the number of cores)\n"
           "  --shard K/N               process only the K-th of N disjoint slices of the documents (split by\n"
           "                            path, the same on every machine), for one job over several machines\n"
           "  --no-journal              keep no journal of this run (it cannot be undone then)\n"
           "  --journal-limit RUNS,SIZE journals kept after this run: the newest RUNS runs, at most SIZE\n"
           "                            together (K, M, G, T; default 20,5G; \"10\" or \",1G\" sets one)\n"
           "  --json                    the report as JSON on standard output\n"
           "  --no-progress             no progress display on standard error\n"
           "  --save-project FILE       write the effective settings and list as a project file and exit\n"
           "  --language NAME           language file for messages (default English)\n"
           "  --help                    this text\n"
           "  --version                 the program's version\n"
           "\n"
           "       tarnwick-cli --merge-reports REPORT.json... [--json] [--files FILE]\n"
           "\n"
           "  --merge-reports REPORT... merge the --json reports of the slices of one job into the report one\n"
           "                            run would give, documents in folder-walk order (or in the order of\n"
           "                            --files FILE when the slices ran over that path list); status 2 when a\n"
           "                            report cannot be read or does not belong with the others\n"
           "\n"
           "       tarnwick-cli --runs [--json]\n"
           "       tarnwick-cli --undo RUN [--json]\n"
           "\n"
           "  --runs                    list the journalled runs: id, start, folder or list, documents changed\n"
           "  --undo RUN                put back every document of run RUN (an id from --runs, or \"last\") that\n"
           "                            is still as the run left it; a document changed since is left and named\n"
           "\n"
           "Journals hold copies of the documents as they were before each replacing run, private to\n"
           "you, in $XDG_STATE_HOME/tarnwick/runs (default ~/.local/state/tarnwick/runs).\n"
           "\n"
           "Exit status: 0 every document was processed, 1 at least one document failed or the run\n"
           "was stopped (an undo: a document was left), 2 the run could not start, 3 the report could not be written "
           "to standard output.\n";
}

namespace {

// Splits at the first slash. Both sides must be non-empty decimal digits that fit uint32_t, with
// nothing left over, and then 1 <= K <= N must hold. "2/3" gives number 2 and count 3. "0/3",
// "4/3", "2/", "+2/3" and "2/3/4" fail; the last because "3/4" leaves "/4" unparsed. shard is
// written only on success.
bool parseShard(const std::string& text, Shard& shard) {
    const size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    const auto whole = [](std::string_view digits, uint32_t& n) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        return ec == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    Shard parsed;
    const std::string_view all(text);
    if (!whole(all.substr(0, slash), parsed.number) || !whole(all.substr(slash + 1), parsed.count)) return false;
    if (parsed.number < 1 || parsed.number > parsed.count) return false;
    shard = parsed;
    return true;
}

}  // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult result;
    CliOptions& o = result.options;
    // Each flag only sets its bool to true, so naming it twice changes nothing and no flag can be
    // turned off.
    const std::map<std::string, bool*> flags = {
        {"--subfolders", &o.subfolders},
        {"--search-only", &o.searchOnly},
        {"--preview", &o.preview},
        {"--backup", &o.backup},
        {"--keep-dates", &o.keepDates},
        {"--update-fields", &o.updateFields},
        {"--ignore-owner-files", &o.ignoreOwnerFiles},
        {"--allow-round-trip-loss", &o.allowRoundTripLoss},
        {"--json", &o.json},
        {"--no-journal", &o.noJournal},
        {"--runs", &o.listRuns},
        {"--no-progress", &o.noProgress},
        {"--help", &o.help},
        {"--version", &o.version},
    };
    // Each of these stores the last value given: a later occurrence overwrites an earlier one.
    const std::map<std::string, std::optional<std::string>*> values = {
        {"--project", &o.project},
        {"--list", &o.list},
        {"--folder", &o.folder},
        {"--pattern", &o.pattern},
        {"--files", &o.files},
        {"--approve", &o.approve},
        {"--occurrences", &o.occurrences},
        {"--revision-property", &o.revisionProperty},
        {"--revision-by", &o.revisionBy},
        {"--revision-author", &o.revisionAuthor},
        {"--open-password-env", &o.openPasswordEnv},
        {"--write-password-env", &o.writePasswordEnv},
        {"--fallback-password-env", &o.fallbackPasswordEnv},
        {"--soffice", &o.soffice},
        {"--save-project", &o.saveProject},
        {"--language", &o.language},
        {"--undo", &o.undo},
    };
    // Held as text during the walk and converted afterwards, so a repeated option is checked only
    // in its last form.
    std::optional<std::string> jobs;
    std::optional<std::string> shard;
    std::optional<std::string> journalLimit;
    std::optional<std::string> listLimit;
    bool merge = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, and at the first '=': "--folder=a=b" gives
        // the name "--folder" and the value "a=b". A bare word such as "foo" is left whole and
        // reported as unknown.
        if (name.starts_with("--")) {
            if (size_t eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
        }
        // A flag given "=value" is rejected rather than having the value ignored.
        if (auto f = flags.find(name); f != flags.end()) {
            if (inlineValue) {
                result.error = "option " + name + " takes no value";
                return result;
            }
            *f->second = true;
            continue;
        }
        // Takes every following argument up to the next one starting with "--" as a report path.
        // "--merge-reports=x" skips this branch, finds no target and is reported as an unknown
        // option.
        if (name == "--merge-reports" && !inlineValue) {
            merge = true;
            while (i + 1 < args.size() && !args[i + 1].starts_with("--")) o.mergeReports.push_back(args[++i]);
            continue;
        }
        std::optional<std::string>* target = nullptr;
        if (auto v = values.find(name); v != values.end()) target = v->second;
        if (name == "--jobs") target = &jobs;
        if (name == "--shard") target = &shard;
        if (name == "--journal-limit") target = &journalLimit;
        if (name == "--list-limit") target = &listLimit;
        // The message quotes args[i], the argument exactly as typed, including any "=value".
        if (!target) {
            result.error = "unknown option: " + args[i];
            return result;
        }
        // Without "=", the next argument becomes the value whatever it is: "--folder --json" sets
        // folder to "--json" and leaves json false.
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                result.error = "option " + name + " needs a value";
                return result;
            }
            inlineValue = args[++i];
        }
        *target = *inlineValue;
    }
    // The whole text must parse as an unsigned number from 1 to kMaxJobs: "4x", "0", "" and "-1"
    // fail.
    if (jobs) {
        unsigned n = 0;
        auto [end, ec] = std::from_chars(jobs->data(), jobs->data() + jobs->size(), n);
        if (ec != std::errc() || end != jobs->data() + jobs->size() || n < 1 || n > kMaxJobs) {
            result.error =
                "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" + *jobs + "\"";
            return result;
        }
        o.jobs = n;
    }
    if (listLimit) {
        // Parses directly into o.listLimit. 0 is accepted, and the help gives it as listing every
        // one.
        auto [end, ec] = std::from_chars(listLimit->data(), listLimit->data() + listLimit->size(), o.listLimit);
        if (ec != std::errc() || end != listLimit->data() + listLimit->size() || listLimit->empty()) {
            result.error = "--list-limit needs a whole number (0: list every one), not \"" + *listLimit + "\"";
            return result;
        }
    }
    if (shard && !parseShard(*shard, o.shard)) {
        result.error = "--shard needs K/N with whole numbers 1 <= K <= N, not \"" + *shard + "\"";
        return result;
    }
    if (journalLimit) {
        // An empty optional from parseJournalLimit means the text was rejected.
        const auto limit = parseJournalLimit(*journalLimit);
        if (!limit) {
            result.error = "--journal-limit needs RUNS,SIZE with whole numbers above 0 (for example 20,5G), not \"" +
                           *journalLimit + "\"";
            return result;
        }
        o.journalLimit = *limit;
    }
    // --runs and --undo stand alone. They exclude each other and every option that names a run's
    // documents, list or project. merge is among these, so "--runs --merge-reports r.json" fails
    // here, with the --runs message.
    if (o.listRuns || o.undo) {
        if (o.listRuns && o.undo) {
            result.error = "--runs and --undo cannot be used together";
            return result;
        }
        if (o.project || o.list || o.folder || o.files || shard || o.saveProject || merge) {
            result.error = std::string(o.listRuns ? "--runs" : "--undo") + " takes no run's documents, list or project";
            return result;
        }
    }
    if (merge) {
        if (o.mergeReports.empty()) {
            result.error = "--merge-reports needs the report files to merge";
            return result;
        }
        // --files is not excluded here, unlike at the --runs check, because the help gives it as
        // the order of the merged documents.
        if (o.project || o.list || o.folder || shard || o.saveProject) {
            result.error = "--merge-reports takes reports, not a run's documents, list or project";
            return result;
        }
    }
    // --approve makes replacements, so it cannot be combined with either mode that saves nothing.
    if (o.approve && (o.preview || o.searchOnly)) {
        result.error = "--approve makes replacements; it cannot be used with --preview or --search-only";
        return result;
    }
    // The extension is lower-cased before comparing, so "out.XLSX" is accepted while "out.xls" and
    // a name with no extension are rejected. The unsigned char cast keeps tolower's argument in
    // range for bytes above 127.
    if (o.occurrences) {
        std::string extension = std::filesystem::path(*o.occurrences).extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".csv" && extension != ".xlsx") {
            result.error = "--occurrences needs a .csv or .xlsx file, not \"" + *o.occurrences + "\"";
            return result;
        }
    }
    // Checked last, so an argument list that also breaks an earlier rule reports that earlier
    // error instead.
    if (o.folder && o.files) {
        result.error = "--folder and --files cannot be used together";
        return result;
    }
    // No source is required at this point. A run without --folder or --files still parses without
    // error here.
    return result;
}

}  // namespace tarnwick::cli
