// A world without a window for tests: temp data folder, real SQLite store, fixed clock,
// seeded random, recorded sound and haptics, and helpers that script swipes and taps.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/gestures.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/web.h"
#include "tests/support/fake_device.h"
#include "tests/support/temp_dir.h"

namespace tb {

class SqliteStore;
class DiskFiles;

// Records every play (clip name, volume, delay, game time) and knows what is still playing
// from the clip's length, on the world's unscaled clock.
class RecordingAudio : public Audio {
  public:
    struct Play {
        std::string clip;
        float volume = 1;
        float delay = 0;
        bool loop = false;
        std::int64_t timeMicros = 0;  // game time of the call
    };
    using Clock = std::function<std::int64_t()>;
    RecordingAudio(Clock gameTime, Clock realTime)
        : gameTime_(std::move(gameTime)), realTime_(std::move(realTime)) {}

    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override;
    bool isPlaying(const AudioSource& source) const override;
    void update(AudioSource& source) override;

    const std::vector<Play>& plays() const { return plays_; }
    int count(std::string_view clip) const;
    std::vector<std::string> clipNames() const;
    int stops() const { return stops_; }
    void clear() {
        plays_.clear();
        stops_ = 0;
    }

  private:
    Clock gameTime_, realTime_;
    std::vector<Play> plays_;
    std::unordered_map<const AudioSource*, std::int64_t> endsAt_;  // -1: looping
    int stops_ = 0;
};

class RecordingHaptics : public Haptics {
  public:
    void pulse(HapticKind kind) override { pulses_.push_back(kind); }
    const std::vector<HapticKind>& pulses() const { return pulses_; }
    int count(HapticKind kind) const;
    void clear() { pulses_.clear(); }

  private:
    std::vector<HapticKind> pulses_;
};

class HeadlessWorld {
  public:
    struct Options {
        std::uint64_t seed = 1;
        // Built as the scene `sceneName` and loaded; none: an empty world.
        SceneBuilder scene;
        std::string sceneName = "Main";
        // The persistent data folder; empty: a fresh temp folder owned by this world.
        std::string folder;
        // The app's data folder (installed content: the level file under Resources/); empty:
        // the source tree's content/. Settings are read from content/ either way.
        std::string dataFolder;
        // One frame's length in microseconds (1/60 s).
        std::int64_t frameMicros = 16667;
        // Read content/settings.json first, as the game does; `settings` is applied over it.
        bool loadShippedSettings = true;
        std::vector<std::pair<std::string, std::string>> settings;
        // A web to use (e.g. a curl web against a loopback server); none: every request fails.
        Web* web = nullptr;
        // Service kits to use (ads, analytics, ...); the ones left empty are the world's quiet
        // stand-ins. Only the kit fields are read.
        Services kits;
        // Fills in more services (the kits of a test) before the world is made from them.
        std::function<void(Services&)> services;
        // Runs after the services exist and before the scene is built (seed the store,
        // script random draws, set the clock).
        std::function<void(HeadlessWorld&)> beforeScene;
    };

    HeadlessWorld();
    explicit HeadlessWorld(SceneBuilder scene);
    explicit HeadlessWorld(Options options);
    ~HeadlessWorld();
    HeadlessWorld(const HeadlessWorld&) = delete;
    HeadlessWorld& operator=(const HeadlessWorld&) = delete;

    World& world() { return *world_; }
    World* operator->() { return world_.get(); }
    Log& log() { return log_; }
    FakeDevice& device() { return device_; }
    SqliteStore& store() { return *store_; }
    DiskFiles& files() { return *files_; }
    RecordingAudio& audio() { return *audio_; }
    RecordingHaptics& haptics() { return haptics_; }
    Settings& settings() { return settings_; }
    // The persistent data folder (the store's file lives here).
    const std::string& folder() const { return folder_; }
    const Options& options() const { return options_; }

    // Closes the world and the store, then opens both again on the same folder and builds
    // the scene anew: what a restart of the app sees.
    void reopen();

    // Frames of options().frameMicros each.
    void stepFrames(int n = 1);
    // Frames until at least `seconds` of real time have passed.
    void stepSeconds(double seconds);
    // Steps until pred() holds (checked before the first frame too); false after maxFrames.
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 600);

    // Plays moves such as "RRDD": each swipe is queued alone, frames run until a physics step
    // has taken it, then until the ready test holds (see setSwipeReady) before the next.
    // False for a letter that is not a move (nothing is queued then) or when a wait runs out.
    bool swipe(std::string_view moves, int maxFramesPerMove = 600);
    // What swipe() waits for after each move (e.g. "the block is not turning"); the default
    // goes on at once.
    void setSwipeReady(std::function<bool()> ready) { swipeReady_ = std::move(ready); }

    // Queues a tap at a canvas point and runs one frame.
    void tap(Vec2 canvasPoint);
    // Taps the centre of the object's screen rectangle and runs one frame. True when that
    // point's tap went to this object (false: no RectTransform, hidden, or covered).
    bool tapButton(GameObject& button);

  private:
    void open();
    void close();

    Options options_;
    std::unique_ptr<TempDir> ownDir_;
    std::string folder_;
    Log log_;
    FakeDevice device_;
    Settings settings_;
    RecordingHaptics haptics_;
    std::unique_ptr<RecordingAudio> audio_;
    std::unique_ptr<DiskFiles> files_;
    std::unique_ptr<SqliteStore> store_;
    std::unique_ptr<World> world_;
    std::function<bool()> swipeReady_;
};

}  // namespace tb
