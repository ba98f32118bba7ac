// Log sinks: stderr and the log file, both one escaped line per entry and never throwing.
#include "kits/log_sinks.h"
#include "kits/posix_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace tb {

// Turns log entries into single lines and sends them to stderr or to a file that is rotated by
// size. Both sinks drop entries below their level, then pass the text through oneLine before
// adding the line end. The file sink's lambda shares ownership of the LogFile, so the file stays
// open as long as a copy of the sink exists. A LogFile must be opened successfully before its sink
// is registered; append then handles locking, size and rotation.
std::string oneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, bytes of 0x80 and above would be negative and pass the test for
        // control characters. As unsigned they fall through, so UTF-8 text is kept unchanged.
        auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

std::string utcStamp() {
    using namespace std::chrono;
    auto now = system_clock::now();
    auto micros = duration_cast<microseconds>(now.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    // Fills the caller's own tm; gmtime would use a static buffer shared between threads.
    gmtime_r(&secs, &tm);
    char buf[64];
    // Milliseconds are cut, not rounded: 1234567 microseconds give second 1 and .234.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>((micros / 1000) % 1000));
    return buf;
}

// The open log file, shared by the sink's copies.
class LogFile {
  public:
    LogFile(std::string path, long long maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}
    ~LogFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    bool open() {
        // Non-blocking open: a named pipe in the file's place would block a plain open until
        // something read it. Only a regular file is written to.
        fd_ = ::open(path_.c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
        struct stat st {};
        if (fd_ < 0) {
            // A pipe without a reader refuses a non-blocking open (ENXIO): say what it is.
            int e = errno;
            // The error was saved first because stat can overwrite errno.
            why_ = ::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? "not a regular file"
                                                                           : std::strerror(e);
            return false;
        }
        // Checks the open descriptor, so the answer is about the file really opened even if the
        // path is renamed meanwhile.
        if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            why_ = "not a regular file";
            return false;
        }
        // Counting starts at the present size, so text from earlier runs counts toward the limit.
        size_ = static_cast<long long>(st.st_size);
        return true;
    }

    const std::string& why() const { return why_; }

    void append(LogLevel level, std::string_view text) {
        // Held through rotation and writing, so size_ and fd_ stay in step and lines from several
        // threads do not mix.
        std::lock_guard<std::mutex> lock(mutex_);
        if (fd_ < 0) return;
        std::string line = utcStamp();
        line += " [";
        line += logLevelName(level);
        line += "] ";
        line += oneLine(text);
        line += '\n';
        // Checked before writing. With a limit of 100 and 90 bytes present, a line of 20 rotates
        // first and opens the new file. An empty file is not rotated, so a line longer than the
        // limit is still written whole.
        if (size_ + static_cast<long long>(line.size()) > maxBytes_ && size_ > 0) rotate();
        // Rotation may have failed to reopen the file; the entry is then dropped.
        if (fd_ < 0) return;
        if (writeAll(fd_, line.data(), line.size())) size_ += static_cast<long long>(line.size());
    }

  private:
    // Keeps one older file so a long session cannot fill the disk.
    void rotate() {
        ::close(fd_);
        fd_ = -1;
        // One fixed name, so each rename replaces the older file.
        std::string old = path_ + ".1";
        ::rename(path_.c_str(), old.c_str());
        // Also sets size_ again from the file now at the path. The caller already holds the lock,
        // so this must not take it.
        open();
    }

    std::string why_;  // why open() failed
    std::mutex mutex_;
    std::string path_;
    long long maxBytes_;
    long long size_ = 0;
    int fd_ = -1;
};

}  // namespace

void addStderrSink(Log& log, LogLevel minLevel) {
    log.addSink([minLevel](LogLevel level, std::string_view text) {
        if (level < minLevel) return;
        std::string line = "tipbox [";
        line += logLevelName(level);
        line += "] ";
        line += oneLine(text);
        line += '\n';
        // One call for the whole line, since separate calls could let another thread's output in
        // between.
        std::fwrite(line.data(), 1, line.size(), stderr);
    });
}

bool addFileSink(Log& log, const std::string& folder, LogLevel minLevel, long long maxBytes) {
    try {
        // A limit of zero or less becomes 1, which rotates before each line once the file has
        // content.
        auto file = std::make_shared<LogFile>(folder + "/tipbox.log", maxBytes > 0 ? maxBytes : 1);
        if (!file->open()) {
            log.warn("log: cannot open " + folder + "/tipbox.log (" + file->why() +
                     "); logging to the file is off");
            return false;
        }
        log.addSink([file, minLevel](LogLevel level, std::string_view text) {
            if (level >= minLevel) file->append(level, text);
        });
        return true;
    } catch (...) {
        // Covers exceptions such as failed allocation, so starting the log cannot stop the caller.
        return false;
    }
}

}  // namespace tb
