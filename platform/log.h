// The debug log: levels, a bounded ring of recent lines for tests and tools, and sinks.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

inline const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "unknown";
}

struct LogLine {
    LogLevel level = LogLevel::Info;
    std::string text;
};

// Keeps the last `capacity` lines in memory and hands every line to the sinks (stderr, the
// log file; see kits/log_sinks.h). Never throws: a sink that fails is skipped.
// Messages must not carry secrets (keys, tokens, full addresses with their query).
class Log {
  public:
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static constexpr std::size_t kDefaultCapacity = 1000;
    // Longer messages are cut so one runaway line cannot fill the memory.
    static constexpr std::size_t kMaxLineBytes = 4096;

    explicit Log(std::size_t capacity = kDefaultCapacity) : capacity_(capacity ? capacity : 1) {}
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void debug(std::string_view text) { write(LogLevel::Debug, text); }
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warn(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }

    void write(LogLevel level, std::string_view text) noexcept {
#if defined(__cpp_exceptions)
        try {
            writeLine(level, text);
        } catch (...) {
            // Out of memory while logging: drop the line rather than fail the caller.
        }
#else
        writeLine(level, text);
#endif
    }

    // Recent lines, oldest first.
    std::vector<LogLine> entries() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return {ring_.begin(), ring_.end()};
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> out;
        out.reserve(ring_.size());
        for (const auto& l : ring_) out.push_back(l.text);
        return out;
    }
    // True when a recent line contains `text`.
    bool contains(std::string_view text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : ring_)
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }
    // True when a recent line of at least `level` contains `text`.
    bool contains(LogLevel level, std::string_view text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& l : ring_)
            if (l.level >= level && l.text.find(text) != std::string::npos) return true;
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        ring_.clear();
    }
    std::size_t capacity() const {
        return capacity_;
    }

    // Returns a token for removeSink.
    std::size_t addSink(Sink sink) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto entry = std::make_shared<SinkEntry>();
        entry->fn = std::move(sink);
        entry->token = ++lastToken_;
        sinks_.push_back(entry);
        return entry->token;
    }
    void removeSink(std::size_t token) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
            if ((*it)->token == token) {
                sinks_.erase(it);
                return;
            }
        }
    }

  private:
    void writeLine(LogLevel level, std::string_view text) {
        if (text.size() > kMaxLineBytes) text = text.substr(0, kMaxLineBytes);
        std::vector<std::shared_ptr<SinkEntry>> sinks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ring_.push_back({level, std::string(text)});
            while (ring_.size() > capacity_) ring_.pop_front();
            sinks = sinks_;
        }
        // Sinks run outside the lock so a sink may itself log without deadlocking.
        for (auto& s : sinks) {
            if (!s->fn || s->busy) continue;  // a sink that logs must not recurse into itself
            s->busy = true;
#if defined(__cpp_exceptions)
            try {
                s->fn(level, text);
            } catch (...) {
            }
#else
            s->fn(level, text);
#endif
            s->busy = false;
        }
    }

    struct SinkEntry {
        Sink fn;
        std::size_t token = 0;
        bool busy = false;
    };
    mutable std::mutex mutex_;
    std::size_t capacity_;
    std::deque<LogLine> ring_;
    std::vector<std::shared_ptr<SinkEntry>> sinks_;
    std::size_t lastToken_ = 0;
};

}  // namespace tb
