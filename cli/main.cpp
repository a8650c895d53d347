// tarnwick-cli: a run of the search/replace list over many documents, for
// scripts and servers. Reads the same project and list files as the desktop
// program, runs the same engine, and prints the report.
#include <iostream>
#include <string>
#include <vector>

#include "RunCli.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"
#include "run/RunMemory.h"

extern char** environ;

int main(int argc, char** argv) {
    tarnwick::cli::reserveStandardDescriptors();
    tarnwick::keepFreedMemoryForReuse();
    // From the start: a stop signal while the list is read must not kill the
    // program mid-way either (the run then ends before its first document).
    tarnwick::cli::installStopSignalHandlers();
    tarnwick::cli::Environment environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) environment.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return tarnwick::cli::runCli(std::vector<std::string>(argv + 1, argv + argc), environment, std::cout, std::cerr);
}
