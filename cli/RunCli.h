#pragma once
// The command line as a call: everything tarnwick-cli does between reading
// its arguments and its exit status, with the environment and the two output
// streams given, so that tests run it in-process.
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tarnwick::cli {

// The program's exit statuses; the usage text and the README list them too.
enum ExitStatus : int {
    kExitDone = 0,              // every document was processed
    kExitSomeFailed = 1,        // a document failed, or the run was interrupted
    kExitNotStarted = 2,        // nothing was touched
    kExitReportNotWritten = 3,  // the run took place but its report did not reach standard output
};

using Environment = std::map<std::string, std::string>;

// arguments: without the program's name. Passwords are read from environment
// only, never from the process's own environment, so a caller decides what
// the run may see.
int runCli(const std::vector<std::string>& arguments, const Environment& environment, std::ostream& out,
           std::ostream& err);

}  // namespace tarnwick::cli
