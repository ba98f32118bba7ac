// Disk files: reads bounded in size, writes through a synced temp file renamed over the target.
#include "kits/disk_files.h"
#include "kits/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#ifndef TIPBOX_CONTENT_DIR
// Used when the build sets no folder; being relative, it resolves against the working directory.
#define TIPBOX_CONTENT_DIR "content"
#endif

namespace fs = std::filesystem;

namespace tb {

namespace {

// A relative value counts as unset, so data never lands in a place that depends on the working
// directory.
std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    if (!v || v[0] != '/') return {};
    return v;
}

// The folder part of a path, in a form open() accepts: "save/a.json" gives "save", "a.json" gives
// "." and "/a.json" gives "/".
std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

std::string defaultPersistentFolder() {
    std::string data = absoluteEnv("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = absoluteEnv("HOME");
        if (home.empty()) return {};
        data = home + "/.local/share";
    }
    return data + "/tipbox";
}

std::string defaultContentFolder() {
    return TIPBOX_CONTENT_DIR;
}

DiskFiles::DiskFiles(std::string dataFolder, std::string persistentFolder, Log* log)
    : dataFolder_(std::move(dataFolder)),
      persistentFolder_(std::move(persistentFolder)),
      log_(log) {}

void DiskFiles::warn(const std::string& text) {
    if (log_) log_->warn(text);
}

// A missing file is an ordinary case and gives nothing silently; a file that exists but cannot be
// used also gives nothing, with a warning that says why.
std::optional<std::string> DiskFiles::readText(const std::string& path) {
    try {
        std::string out, why;
        switch (readRegularFile(path, kMaxReadBytes, out, &why)) {
            case ReadStatus::Ok:
                return out;
            case ReadStatus::Missing:
                return std::nullopt;
            case ReadStatus::NotRegular:
            case ReadStatus::TooLarge:
            case ReadStatus::Failed:
                warn("files: " + path + " is not read: " + why);
                return std::nullopt;
        }
        return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

// Readers see either the old content or the complete new one, because the data is written and
// synced under a temporary name before rename() swaps it in. The parent folder must already exist.
// On failure the target keeps its old content and the temp file is removed.
bool DiskFiles::writeAtomic(const std::string& path, std::string_view data) {
    // Together with the process id this keeps temp names apart between threads and between running
    // processes.
    static std::atomic<unsigned> counter{0};
    try {
        if (path.empty() || path.back() == '/') return false;
        std::string folder = parentOf(path);
        // The temp file sits beside the target so the rename stays on one file system.
        std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" +
                           std::to_string(counter.fetch_add(1));
        // O_EXCL makes the open fail if the temp name already exists, rather than overwrite a file
        // left there.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            warn("files: cannot write " + path + " (" + std::strerror(errno) + ")");
            return false;
        }
        int savedErrno = 0;
        // The sync must precede the rename; otherwise a power cut could leave the new name
        // pointing at incomplete data.
        bool ok = writeAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
        if (!ok) savedErrno = errno;
        // close() runs even after a failed write, to free the descriptor, but its error counts
        // only when nothing failed earlier, so the warning names the first cause.
        if (::close(fd) != 0 && ok) {
            savedErrno = errno;
            ok = false;
        }
        if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
            savedErrno = errno;
            ok = false;
        }
        if (!ok) {
            ::unlink(temp.c_str());
            // Uses the saved errno because close() and unlink() may have changed it since the
            // failure.
            warn("files: cannot write " + path + " (" + std::strerror(savedErrno) + ")");
            return false;
        }
        // Sync the folder so the new name itself survives a power cut.
        int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Best effort: the rename has already taken effect, so a folder that cannot be opened or
        // synced does not turn the result into a failure.
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Follows symbolic links, so a link to a missing target does not exist here. Errors are answered
// with false.
bool DiskFiles::exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool DiskFiles::isFolder(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool DiskFiles::createFolders(const std::string& path) {
    try {
        if (path.empty()) return false;
        std::error_code ec;
        fs::create_directories(path, ec);
        // Success is judged by the folder being there, so one that existed already counts too,
        // while a plain file at that path does not.
        if (fs::is_directory(path, ec)) return true;
        warn("files: cannot create the folder " + path + (ec ? " (" + ec.message() + ")" : ""));
        return false;
    } catch (...) {
        return false;
    }
}

// Reports whether the path is gone, not whether this call deleted it, so a missing file gives
// true. A folder that still has entries is not deleted and gives false.
bool DiskFiles::remove(const std::string& path) {
    try {
        if (path.empty()) return false;
        std::error_code ec;
        fs::remove(path, ec);
        // symlink_status looks at the link itself, so a dangling link that could not be removed
        // still counts as present.
        return !fs::exists(fs::symlink_status(path, ec));
    } catch (...) {
        return false;
    }
}

// Bare names of the direct entries, subfolders included. They are sorted because the directory
// order is unspecified. A folder that cannot be opened gives an empty list; an error partway keeps
// the names read so far.
std::vector<std::string> DiskFiles::list(const std::string& folder) {
    std::vector<std::string> names;
    try {
        std::error_code ec;
        fs::directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
        std::sort(names.begin(), names.end());
    } catch (...) {
        names.clear();
    }
    return names;
}

}  // namespace tb
