#pragma once
// tarnwick-cli run in-process through runCli, without its progress line, as
// the option, report and merge tests drive it.
#include <sstream>
#include <string>
#include <vector>

#include "cli/RunCli.h"

namespace tarnwick::testing {

struct InProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline InProcessResult runCliInProcess(std::vector<std::string> args, const cli::Environment& env = {}) {
    args.insert(args.begin(), "--no-progress");
    std::ostringstream out, err;
    const int exitCode = cli::runCli(args, env, out, err);
    return {exitCode, out.str(), err.str()};
}

// Every occurrence of from in s replaced by to (paths put into arguments and reports).
inline std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace tarnwick::testing
