#pragma once
// Settings of a run that are not part of a project file.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "run/Approval.h"
#include "run/RunMode.h"
#include "run/Shard.h"

namespace tarnwick {

class RunJournal;

struct RunSettings {
    // Tried as open and write password when a project names neither. Many
    // documents of one site share a house password; it is a setting, not a
    // constant, so a site can change it (or set it empty): the command line's
    // --fallback-password-env, the window's $TARNWICK_FALLBACK_PASSWORD.
    std::u16string fallbackPassword = u"qvz";
    // LibreOffice's soffice for documents in older and other formats; empty:
    // $TARNWICK_SOFFICE, then soffice on PATH.
    std::filesystem::path soffice;
    // Whether a document in an older format is saved back although the round
    // trip through LibreOffice drops something it holds (macros); otherwise
    // such a document fails a replacing run and stays as it was.
    bool allowRoundTripLoss = false;
    // The slice of the selected documents this run takes (all by default).
    Shard shard;
    // The date tracked changes carry; unset: when the run starts.
    std::optional<std::chrono::system_clock::time_point> revisionTime;
    // Whether the run replaces, previews or only searches.
    RunMode mode = RunMode::Replace;
    // Whether each document's report carries its replacements (or, searching
    // only, its occurrences) with their context: a preview needs them, and a
    // run that lists them; others save the cost.
    bool listReplacements = false;
    // The most records each document lists (0: every one). A preview that
    // stops short of a document's last replacement hides the rest from its
    // approval, so they are never made; a run meant to be approved whole
    // lists every one.
    size_t listLimit = kMaxListedRecords;
    // Set: a replacing run that makes only the replacements approved in a
    // preview, in the documents the preview read (listReplacements implied).
    std::shared_ptr<const Approval> approval;
    // Where a replacing run records each document before it replaces it, so
    // that the run can be undone; none: no journal (see RunJournal.h).
    std::shared_ptr<RunJournal> journal;
};

}  // namespace tarnwick
