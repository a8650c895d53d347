#include "StandardDescriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tarnwick::cli {

void reserveStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open returns the lowest free number, which is fd here since the
        // lower ones are open by now.
        const int reserved = ::open("/dev/null", O_RDONLY);
        if (reserved >= 0 && reserved != fd) ::close(reserved);
    }
}

}  // namespace tarnwick::cli
