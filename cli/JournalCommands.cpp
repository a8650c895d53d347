/*
 * Renders the run journals for the command line: listRuns prints every journalled run, and undoRun
 * looks one up by id, has the run layer undo it and reports each document's outcome. Both write
 * either lines for people or one JSON object for scripts. Paths are kept as native bytes and shown
 * through their decoded text, and JSON gets the raw bytes too only when they are not UTF-8. The
 * value each returns is the process exit status.
 */
#include "JournalCommands.h"

#include <ctime>

#include "ReportPathBytes.h"
#include "RunCli.h"
#include "RunReport.h"
#include "base/JsonText.h"
#include "base/Utf.h"
#include "run/NativePath.h"
#include "run/RunJournal.h"
#include "run/RunUndo.h"

namespace tarnwick::cli {
namespace {

// Local time for people, UTC (ISO 8601) for scripts.
std::string timeText(std::time_t t, bool json) {
    std::tm parts{};
    char text[40];
    if (json) {
        gmtime_r(&t, &parts);
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    } else {
        localtime_r(&t, &parts);
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    }
    return text;
}

std::string displayPath(const std::string& bytes) {
    return text::toUtf8(nativeBytesToText(bytes));
}

// A path as the run reports write it: its display text, and its bytes when they are not UTF-8.
std::string jsonPath(const std::string& bytes) {
    // Decoding through nativeBytesToText keeps a path readable even when its bytes are not UTF-8;
    // the escaped bytes then let a reader recover the exact path, the same pair of members
    // readDocument reads from a preview.
    const std::u16string path = nativeBytesToText(bytes);
    std::string out = "\"path\": " + jsonString(path);
    if (hasNonUtf8Bytes(path)) out += ", \"pathBytes\": " + jsonQuoted(bytesAsText(bytes));
    return out;
}

// Any status not named in the switch, Left included, is reported as "left".
const char* statusName(UndoStatus status) {
    switch (status) {
        case UndoStatus::Restored:
            return "restored";
        case UndoStatus::AlreadyAsBefore:
            return "unchanged";
        case UndoStatus::Left:
            break;
    }
    return "left";
}

}  // namespace

int listRuns(bool json, std::ostream& out) {
    const std::vector<JournalRun> runs = listJournalRuns();
    if (json) {
        out << "{\"runs\": [";
        for (size_t i = 0; i < runs.size(); ++i) {
            const JournalRun& r = runs[i];
            out << (i ? ", " : "") << "{\"run\": " << jsonQuoted(r.id) << ", \"started\": \""
                << timeText(r.started, true) << "\", \"source\": \"" << (r.source.folder ? "folder" : "list") << "\", "
                << jsonPath(r.source.path) << ", \"documents\": " << r.documents
                << ", \"finished\": " << (r.finished ? "true" : "false") << ", \"undone\": ";
            // A zero undone time means the run was never undone and is written as JSON null;
            // otherwise the UTC time of the undo is written.
            if (r.undone)
                out << '"' << timeText(r.undone, true) << '"';
            else
                out << "null";
            out << '}';
        }
        out << "]}\n";
        return kExitDone;
    }
    // An empty journal gives this one line as text and {"runs": []} as JSON; either way the exit
    // status is kExitDone.
    if (runs.empty()) out << "No journalled runs.\n";
    for (const JournalRun& r : runs) {
        out << r.id << "  " << timeText(r.started, false) << "  " << (r.source.folder ? "folder " : "list ")
            << displayPath(r.source.path) << "  documents changed: " << r.documents;
        if (!r.finished) out << "  (did not finish)";
        if (r.undone) out << "  (undone " << timeText(r.undone, false) << ")";
        out << '\n';
    }
    return kExitDone;
}

int undoRun(const std::string& id, bool json, std::ostream& out, std::ostream& err) {
    const auto run = findJournalRun(id);
    // An unknown id exits with kExitNotStarted before anything is undone.
    if (!run) {
        err << "tarnwick-cli: no journalled run " << id << " (see tarnwick-cli --runs)\n";
        return kExitNotStarted;
    }
    UndoResult result;
    try {
        // This call takes a journal run, so it resolves to the run layer's undo and not to this
        // function; anything it throws is reported on err with the same exit status as an unknown
        // run.
        result = undoRun(*run);
    } catch (const std::exception& e) {
        err << "tarnwick-cli: " << e.what() << "\n";
        return kExitNotStarted;
    }
    size_t counts[3] = {};
    // The summary reads counts[0], counts[1] and counts[2] as restored, unchanged and left, so
    // this tally depends on UndoStatus keeping exactly that order of values.
    for (const UndoDocument& d : result.documents) ++counts[static_cast<int>(d.status)];
    if (json) {
        out << "{\"run\": " << jsonQuoted(run->id) << ", \"documents\": [";
        bool first = true;
        for (const UndoDocument& d : result.documents) {
            out << (first ? "" : ", ") << '{' << jsonPath(d.path) << ", \"status\": \"" << statusName(d.status) << '"';
            // Only a document left untouched carries a reason; the others get no "reason" member.
            if (d.status == UndoStatus::Left) out << ", \"reason\": " << jsonString(d.reason);
            out << '}';
            first = false;
        }
        out << "], \"restored\": " << counts[0] << ", \"unchanged\": " << counts[1] << ", \"left\": " << counts[2]
            << "}\n";
    } else {
        // Text output lists the documents that ended as before the run first, then the left ones
        // under their own heading with their reasons, then one summary line.
        for (const UndoDocument& d : result.documents)
            if (d.status != UndoStatus::Left)
                out << displayPath(d.path)
                    << (d.status == UndoStatus::Restored ? " - Restored\n" : " - Already as before the run\n");
        if (counts[2]) out << "Left untouched:\n";
        for (const UndoDocument& d : result.documents)
            if (d.status == UndoStatus::Left) out << displayPath(d.path) << " - " << text::toUtf8(d.reason) << '\n';
        out << "Run " << run->id << ": documents: " << result.documents.size() << ", restored: " << counts[0]
            << ", already as before: " << counts[1] << ", left: " << counts[2] << '\n';
    }
    // A single left document is enough for kExitSomeFailed, even when all the others were
    // restored.
    return result.anyLeft() ? kExitSomeFailed : kExitDone;
}

}  // namespace tarnwick::cli
