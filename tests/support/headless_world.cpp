// The headless world: services for tests, scene set-up and the scripted input helpers.
#include "tests/support/headless_world.h"
#include "tests/support/paths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "kits/disk_files.h"
#include "kits/settings_loader.h"
#include "kits/sqlite_store.h"
#include "platform/ui.h"

namespace tb {

// ---------------------------------------------------------------------------------------------
// Recorders

void RecordingAudio::play(AudioSource& source, float delaySeconds) {
    Play p;
    // A source with no clip is still recorded, under an empty name, so plays() has an entry for
    // each call.
    p.clip = source.clip ? source.clip->name : std::string();
    p.volume = source.volume;
    p.delay = delaySeconds;
    p.loop = source.loop;
    p.timeMicros = gameTime_ ? gameTime_() : 0;
    plays_.push_back(p);
    std::int64_t now = realTime_ ? realTime_() : 0;
    double length = source.clip ? source.clip->length() : 0.0;
    // The end is kept on the real clock, while the record above carries game time. With the clock
    // at 1000000, a delay of 0.5 s and a clip of 2 s give 3500000; adding 0.5 rounds to the
    // nearest microsecond. A negative delay counts as zero. The key is the source, so playing it
    // again replaces its earlier end.
    endsAt_[&source] =
        source.loop
            ? -1
            : now + static_cast<std::int64_t>((std::max(0.0f, delaySeconds) + length) * 1e6 + 0.5);
}

void RecordingAudio::stop(AudioSource& source) {
    // A clip that has run out keeps its entry, so stopping it still counts; a second stop in a
    // row, or one for a source never played, does not.
    if (endsAt_.erase(&source) > 0) ++stops_;
}

bool RecordingAudio::isPlaying(const AudioSource& source) const {
    auto it = endsAt_.find(&source);
    if (it == endsAt_.end()) return false;
    // A negative end marks a loop, which plays until stop(). For the others the end moment itself
    // already counts as silent.
    return it->second < 0 || (realTime_ ? realTime_() : 0) < it->second;
}

// Nothing to advance here: isPlaying() works out endings from the clock whenever it is asked.
void RecordingAudio::update(AudioSource&) {}

int RecordingAudio::count(std::string_view clip) const {
    int n = 0;
    for (const auto& p : plays_) n += p.clip == clip ? 1 : 0;
    return n;
}

std::vector<std::string> RecordingAudio::clipNames() const {
    std::vector<std::string> out;
    for (const auto& p : plays_) out.push_back(p.clip);
    return out;
}

int RecordingHaptics::count(HapticKind kind) const {
    int n = 0;
    for (HapticKind k : pulses_) n += k == kind ? 1 : 0;
    return n;
}

// ---------------------------------------------------------------------------------------------
// HeadlessWorld

namespace {

std::string sourceDir() {
    return testpaths::sourceDir();
}

std::string contentFolder() {
    std::string src = sourceDir();
    return src.empty() ? defaultContentFolder() : src + "/content";
}

}  // namespace

HeadlessWorld::HeadlessWorld() : HeadlessWorld(Options{}) {}

HeadlessWorld::HeadlessWorld(SceneBuilder scene)
    : HeadlessWorld([&] {
          Options o;
          o.scene = std::move(scene);
          return o;
      }()) {}

HeadlessWorld::HeadlessWorld(Options options) : options_(std::move(options)) {
    if (options_.folder.empty()) {
        ownDir_ = std::make_unique<TempDir>("tipbox-world");
        folder_ = ownDir_->path();
    } else {
        folder_ = options_.folder;
    }
    // A frame of zero or negative length would leave stepSeconds() waiting for a clock that never
    // gets there.
    if (options_.frameMicros <= 0) options_.frameMicros = 16667;
    if (options_.loadShippedSettings) {
        std::string shipped = contentFolder() + "/settings.json";
        applySettingsFile(settings_, shipped, log_, false);
    }
    // Set after the file is read, so a test's own values win over the shipped ones.
    for (const auto& [k, v] : options_.settings) settings_.set(k, v);
    // Set before open(), because a beforeScene hook may call setSwipeReady() and a later default
    // would overwrite its test.
    swipeReady_ = [] { return true; };
    open();
}

HeadlessWorld::~HeadlessWorld() {
    close();
}

void HeadlessWorld::open() {
    // The recorder is made before the world, so its clocks look world_ up at each call and read 0
    // while there is none.
    audio_ = std::make_unique<RecordingAudio>(
        [this] { return world_ ? world_->timeMicros() : 0; },
        [this] { return world_ ? world_->unscaledTimeMicros() : 0; });
    files_ = std::make_unique<DiskFiles>(
        options_.dataFolder.empty() ? contentFolder() : options_.dataFolder, folder_, &log_);
    store_ = std::make_unique<SqliteStore>(folder_, &log_);
    Services services;
    services.store = store_.get();
    services.files = files_.get();
    services.web = options_.web;
    services.device = &device_;
    services.log = &log_;
    services.settings = &settings_;
    services.audio = audio_.get();
    services.haptics = &haptics_;
    services.ads = options_.kits.ads;
    services.analytics = options_.kits.analytics;
    services.cloudMessaging = options_.kits.cloudMessaging;
    services.appAnalytics = options_.kits.appAnalytics;
    services.social = options_.kits.social;
    services.gameServices = options_.kits.gameServices;
    services.share = options_.kits.share;
    // Runs after the fields are filled, so the hook can replace any of them, and before the world
    // is built from them.
    if (options_.services) options_.services(services);
    world_ = std::make_unique<World>(services, options_.seed);
    if (options_.beforeScene) options_.beforeScene(*this);
    if (options_.scene) {
        world_->registerScene(options_.sceneName, options_.scene);
        world_->loadScene(options_.sceneName);
    }
}

void HeadlessWorld::close() {
    world_.reset();  // first: components may still write to the store as they go
    store_.reset();
    files_.reset();
    audio_.reset();
}

void HeadlessWorld::reopen() {
    // Log, device, settings and haptics are not rebuilt and keep their contents; the sound record
    // starts empty. Both hooks run again and the same seed is used. References taken earlier from
    // world(), store(), files() or audio() no longer hold.
    close();
    open();
}

void HeadlessWorld::stepFrames(int n) {
    double dt = static_cast<double>(options_.frameMicros) / 1e6;
    for (int i = 0; i < n; ++i) world_->frame(dt);
}

void HeadlessWorld::stepSeconds(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    auto target = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    // The unscaled clock is used so that a changed game speed does not alter the wait. For 0.05 s
    // the target is 50000, which three frames of 16667 pass at 50001.
    std::int64_t start = world_->unscaledTimeMicros();
    while (world_->unscaledTimeMicros() - start < target) stepFrames(1);
}

bool HeadlessWorld::runUntil(const std::function<bool()>& pred, int maxFrames) {
    if (pred()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        stepFrames(1);
        if (pred()) return true;
    }
    return false;
}

bool HeadlessWorld::swipe(std::string_view moves, int maxFramesPerMove) {
    std::vector<SwipeDirection> dirs;
    for (char c : moves) {
        auto d = swipeFromLetter(c);
        if (!d) return false;
        dirs.push_back(*d);
    }
    for (SwipeDirection d : dirs) {
        world_->input().swipe(d);
        // Taken by a physics step once the queue is empty again (the frame that took it ran
        // that step to its end).
        if (!runUntil([&] { return world_->input().empty(); }, maxFramesPerMove)) return false;
        // This wait has its own frame budget, so one move may take up to twice maxFramesPerMove. A
        // test that already holds, like the default, costs no frame.
        if (!runUntil(swipeReady_, maxFramesPerMove)) return false;
    }
    return true;
}

void HeadlessWorld::tap(Vec2 canvasPoint) {
    world_->input().tap(canvasPoint);
    stepFrames(1);
}

bool HeadlessWorld::tapButton(GameObject& button) {
    auto* rect = button.getComponent<RectTransform>();
    if (!rect) return false;
    Vec2 p = rect->screenRect().center();
    // Asked before the tap, because the frame that handles it may hide, move or destroy the
    // button. The tap is sent even when something else would receive it.
    bool hits = ui::hitTest(*world_, p).object == &button;
    tap(p);
    return hits;
}

}  // namespace tb
