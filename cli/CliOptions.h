#pragma once
// The options of tarnwick-cli.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/ParallelRun.h"
#include "run/ReplacementRecord.h"
#include "run/RunJournal.h"
#include "run/Shard.h"

namespace tarnwick::cli {

struct CliOptions {
    std::optional<std::string> project;
    std::optional<std::string> list;
    std::optional<std::string> folder;
    std::optional<std::string> pattern;
    bool subfolders = false;
    std::optional<std::string> files;
    bool searchOnly = false;
    bool preview = false;
    std::optional<std::string> approve;      // the preview report whose approved replacements are made
    std::optional<std::string> occurrences;  // a .csv or .xlsx table of the listed replacements
    size_t listLimit = kMaxListedRecords;    // the most replacements or occurrences listed per document; 0: all
    bool backup = false;
    bool keepDates = false;
    bool updateFields = false;
    bool ignoreOwnerFiles = false;
    std::optional<std::string> revisionProperty;
    std::optional<std::string> revisionBy;
    std::optional<std::string> revisionAuthor;
    std::optional<std::string> openPasswordEnv;
    std::optional<std::string> writePasswordEnv;
    std::optional<std::string> fallbackPasswordEnv;
    std::optional<std::string> soffice;
    bool allowRoundTripLoss = false;
    unsigned jobs = 0;  // 0: the number of cores
    Shard shard;
    std::vector<std::string> mergeReports;  // not empty: merge these reports instead of a run
    bool noJournal = false;
    JournalLimit journalLimit;
    bool listRuns = false;            // --runs: list the journalled runs instead of a run
    std::optional<std::string> undo;  // --undo RUN: undo that run instead of a run
    bool json = false;
    bool noProgress = false;
    std::optional<std::string> saveProject;
    std::optional<std::string> language;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    CliOptions options;
    std::string error;  // not empty: the command line is wrong
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usageText();

// The most documents --jobs may ask for at once is the run's own bound.
using tarnwick::kMaxJobs;

}  // namespace tarnwick::cli
