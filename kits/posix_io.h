// Small POSIX helpers the kits share for reading and writing files.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>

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

enum class ReadStatus {
    Ok,
    Missing,     // no such file
    NotRegular,  // a pipe, device, socket or folder: never read, it could block or never end
    TooLarge,    // over the caller's cap
    Failed,      // could not be opened or read (see the reason)
};

// The one way the kits open a file the player can replace (settings, level texts, cached
// videos): only a regular file, at most maxBytes, and never blocking. The open itself does not
// wait (a FIFO would block a plain open until a writer came) and the kind is checked on the
// open descriptor (no race with a rename). On Ok, `fd` is open for reading (the caller closes
// it) and `size` is the file's length; otherwise `fd` is -1 and `why` says what was wrong.
inline ReadStatus openRegularFile(const std::string& path, std::size_t maxBytes, int& fd,
                                  std::size_t& size, std::string* why = nullptr) {
    fd = -1;
    size = 0;
    auto fail = [&](ReadStatus status, std::string text) {
        if (why) *why = std::move(text);
        return status;
    };
    int f = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (f < 0) {
        int e = errno;
        if (e == ENOENT || e == ENOTDIR) return fail(ReadStatus::Missing, "no such file");
        return fail(ReadStatus::Failed, std::strerror(e));
    }
    struct stat st {};
    if (::fstat(f, &st) != 0) {
        int e = errno;
        ::close(f);
        return fail(ReadStatus::Failed, std::strerror(e));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(f);
        const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                           : S_ISFIFO(st.st_mode) ? "a named pipe"
                           : S_ISSOCK(st.st_mode) ? "a socket"
                                                  : "a device";
        return fail(ReadStatus::NotRegular,
                    std::string("not a regular file (") + kind + "); only regular files are read");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(f);
        return fail(ReadStatus::TooLarge, "larger than " + std::to_string(maxBytes) + " bytes");
    }
    fd = f;
    size = static_cast<std::size_t>(st.st_size);
    return ReadStatus::Ok;
}

// The whole of such a file; a file that grows past the cap while read is refused. On anything
// but Ok, `out` is left empty and `why` (when given) says what was wrong.
inline ReadStatus readRegularFile(const std::string& path, std::size_t maxBytes, std::string& out,
                                  std::string* why = nullptr) {
    out.clear();
    auto fail = [&](ReadStatus status, std::string text) {
        out.clear();
        if (why) *why = std::move(text);
        return status;
    };
    int fd = -1;
    std::size_t size = 0;
    ReadStatus opened = openRegularFile(path, maxBytes, fd, size, why);
    if (opened != ReadStatus::Ok) return opened;
    try {
        out.reserve(size);
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR) continue;
                int e = errno;
                ::close(fd);
                return fail(ReadStatus::Failed, std::strerror(e));
            }
            if (n == 0) break;
            if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
                ::close(fd);
                return fail(ReadStatus::TooLarge,
                            "larger than " + std::to_string(maxBytes) + " bytes");
            }
            out.append(buf, static_cast<std::size_t>(n));
        }
    } catch (...) {
        ::close(fd);
        return fail(ReadStatus::Failed, "out of memory");
    }
    ::close(fd);
    return ReadStatus::Ok;
}

}  // namespace tb
