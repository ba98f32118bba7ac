// Harmless stand-ins for every service a host leaves out; tools and tests use them too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "platform/store.h"
#include "platform/web.h"

namespace tb {

// Files that refuse everything: nothing exists, nothing can be written.
class RefusingFiles : public Files {
  public:
    std::string dataFolder() const override { return {}; }
    std::string persistentFolder() const override { return {}; }
    std::optional<std::string> readText(const std::string&) override { return std::nullopt; }
    bool writeAtomic(const std::string&, std::string_view) override { return false; }
    bool exists(const std::string&) override { return false; }
    bool isFolder(const std::string&) override { return false; }
    bool createFolders(const std::string&) override { return false; }
    bool remove(const std::string&) override { return true; }  // nothing is left at the path
    std::vector<std::string> list(const std::string&) override { return {}; }
};

// A web with no network: every request ends as a connection error at the next poll, as a
// real request that cannot connect would.
class OfflineWeb : public Web {
  public:
    std::shared_ptr<WebRequest> get(std::string url, WebOptions options = {}) override;
    void poll() override;
    std::size_t inFlight() const override { return pending_.size(); }

  private:
    std::vector<std::shared_ptr<WebRequest>> pending_;
};

// A device with a clock that stands still unless a host moves it.
class FixedDevice : public Device {
  public:
    // 2026-01-01T00:00:00Z.
    static constexpr std::int64_t kDefaultNowMicros = 1767225600LL * 1000000LL;

    std::int64_t now = kDefaultNowMicros;
    int offsetSeconds = 0;
    int width = 1080, height = 1920;
    float screenDpi = 440.0f;
    std::vector<std::string> opened;  // addresses openUrl accepted

    std::int64_t nowMicros() const override { return now; }
    int localOffsetSeconds(std::int64_t) const override { return offsetSeconds; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    float dpi() const override { return screenDpi; }
    bool openUrl(const std::string& url) override;
    std::string appVersion() const override { return "0.1.0"; }
    std::string platformName() const override { return "headless"; }
};

// Silent audio that still knows what is playing: a sound plays for its clip's length
// (forever when looping) on the clock it is given, from the end of its delay.
class SilentAudio : public Audio {
  public:
    using Clock = std::function<std::int64_t()>;  // microseconds
    explicit SilentAudio(Clock clock) : clock_(std::move(clock)) {}
    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override { playing_.erase(&source); }
    bool isPlaying(const AudioSource& source) const override;

  private:
    struct Playing {
        std::int64_t start = 0;
        std::int64_t end = 0;  // -1: loops until stopped
    };
    Clock clock_;
    std::unordered_map<const AudioSource*, Playing> playing_;
};

class NoHaptics : public Haptics {
  public:
    void pulse(HapticKind) override {}
};

class NoShareSheet : public ShareSheet {
  public:
    Outcome share(const std::string&, const std::string&) override { return Outcome::Unavailable; }
};

// Owns one of each default; World takes the parts its host left out.
class DefaultServices {
  public:
    explicit DefaultServices(SilentAudio::Clock audioClock) : audio(std::move(audioClock)) {}
    MemoryStore store;
    RefusingFiles files;
    OfflineWeb web;
    FixedDevice device;
    Log log;
    Settings settings;
    SilentAudio audio;
    NoHaptics haptics;
    NoShareSheet share;
};

}  // namespace tb
