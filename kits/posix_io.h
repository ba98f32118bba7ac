// Small POSIX helpers the kits share for writing files.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace tb {

// Writes all of [p, p + size) to fd, going on after interrupted or partial writes.
inline bool writeAll(int fd, const char* p, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tb
