#pragma once
// For a program's start: a standard descriptor (0, 1, 2) that the program was
// started without gets /dev/null, so that no file it opens later takes its
// number and receives what was meant for the standard streams. Header-only,
// for programs that do not link the engine; the engine library never does
// this on its own, since its host's descriptors are the host's.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace nimbrel {

inline void OpenClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as the lower ones are open.
        const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
        if (null < 0) return;
        if (null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

} // namespace nimbrel
