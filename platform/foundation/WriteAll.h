// Writes all of a buffer to a file descriptor, again after a short write or an interrupted one.
// Safe in a signal handler (write(2) only, nothing allocated): the crash reporter uses it there;
// files, archives, the log file and the upload spool in ordinary code.
#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

namespace pf {

// False when the descriptor takes no more (an error or a zero-byte write).
inline bool writeAll(int fd, const void* p, size_t n) {
    auto* c = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t w = ::write(fd, c, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        c += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace pf
