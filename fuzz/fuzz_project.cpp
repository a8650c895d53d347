// Fuzzes loading a project file: header, bag, settings, row records and the
// protected passwords.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Paths.h"
#include "project/ProjectFile.h"

// Error lines of damaged inputs go nowhere: neither folder can be written.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarnwick::setProgramFolder("/proc");
    ::setenv("XDG_DATA_HOME", "/proc/tarnwick-fuzz", 1);
    char config[] = "/tmp/tarnwick-fuzz-config-XXXXXX";
    if (::mkdtemp(config)) ::setenv("XDG_CONFIG_HOME", config, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("fuzz.mfs", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        tarnwick::Application app;
        int32_t last = 0;
        tarnwick::ProjectGrid grid{last, {}, {}};
        (void)tarnwick::LoadProjectFile("/proc/self/fd/" + std::to_string(fd), app, &grid);
    }
    ::close(fd);
    return 0;
}
