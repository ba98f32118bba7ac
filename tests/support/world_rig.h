// The one headless world the game's tests build on: a temp data folder, a real SQLite store
// seeded before the scene, a fixed clock, seeded random, recorded sound and haptics, the real
// main or gold scene (or a scene of the test's own), and helpers that step frames, swipe, tap
// buttons by name and play the board on show by the solver's answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "kits/sqlite_store.h"
#include "platform/audio.h"
#include "platform/gestures.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "platform/web.h"
#include "tests/support/fake_device.h"
#include "tests/support/temp_dir.h"

class Ads;
class CubeSet;
class GameControl;
class GroundPosSetting;
class SetLevels;

namespace tb {

class DiskFiles;
class WorldRig;
struct WorldRigOptions;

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

// The store's first state, written before the scene reads it and only at the first opening:
// a reopen finds what the run before it left.
struct StoreSeed {
    std::vector<std::pair<std::string, int>> ints = {};
    std::vector<std::pair<std::string, std::string>> texts = {};
    // More set-up of the world's options (kits, settings) before it is built.
    std::function<void(WorldRigOptions&)> options = nullptr;
    // Any other keys, written after the ints and texts.
    std::function<void(Store&)> fill = nullptr;
};

struct WorldRigOptions {
    std::uint64_t seed = 1;
    // Built as the scene `sceneName` and loaded; none: an empty world.
    SceneBuilder scene;
    std::string sceneName = "Main";
    // Every scene of the game registered by name first, so a scene's way to another one has
    // somewhere to go.
    bool allScenes = false;
    // The persistent data folder; empty: a fresh temp folder owned by this world.
    std::string folder;
    // The app's data folder (installed content: the level files under Resources/); empty:
    // the source tree's content/, or the world's own folder when a text below is given.
    // Settings are read from content/ either way.
    std::string dataFolder;
    // Written as the app's level file (Resources/LevelData.txt) / tile-list file
    // (Resources/TileLevels.txt) in a data folder of the world's own; none: the shipped one.
    std::optional<std::string> levelText;
    std::optional<std::string> tileList;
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
    StoreSeed store;
    // Runs after the services exist and the store is seeded, before the scene is built
    // (script random draws, set the clock).
    std::function<void(WorldRig&)> beforeScene;
    // Frames run once the world is made (1: the controller has started and loaded its first
    // level).
    int startFrames = 0;
    // What swipe() waits for after each move; none: it goes on at once.
    std::function<bool()> swipeReady;
};

class WorldRig {
  public:
    using Options = WorldRigOptions;

    // The real main scene on a seeded store, one frame run, swipes waiting for the block to
    // be still.
    static Options mainScene(StoreSeed seed = {}, std::uint64_t randomSeed = 1);
    // The real main scene playing a level text of the test's own (none: the shipped one), at a
    // stored level ("UIShowLevelCount"; 0 leaves it unset), with further keys; one frame run.
    static Options board(std::optional<std::string> levelText, int level = 0,
                         std::function<void(Store&)> fill = {});
    // The real gold scene (every scene registered), one frame run.
    static Options goldScene();

    WorldRig();
    explicit WorldRig(SceneBuilder scene);
    explicit WorldRig(Options options);
    ~WorldRig();
    WorldRig(const WorldRig&) = delete;
    WorldRig& operator=(const WorldRig&) = delete;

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
    void frames(int n = 1);
    // Frames until at least `seconds` of real time have passed.
    void seconds(double seconds);
    // Steps until pred() holds (checked before the first frame too); false after maxFrames.
    bool runUntil(const std::function<bool()>& pred, int maxFrames = 600);

    // Plays moves such as "RRDD": each swipe is queued alone, frames run until a physics step
    // has taken it, then until the ready test holds (see setSwipeReady) before the next.
    // False for a letter that is not a move (nothing is queued then) or when a wait runs out.
    bool swipe(std::string_view moves, int maxFramesPerMove = 600);
    // What swipe() waits for after each move (e.g. "the block is not turning").
    void setSwipeReady(std::function<bool()> ready);
    // Queues one swipe ('R', 'L', 'U', 'D'; any other letter is a swipe of no direction) and
    // steps until a physics step has read it (at most five frames).
    void queueSwipe(char direction);
    // queueSwipe, then frames until the block is still again (at most `limit`).
    void move(char direction, int limit = 200);

    // Queues a tap at a canvas point and runs one frame.
    void tapAt(Vec2 canvasPoint);
    // Taps the centre of the object's screen rectangle and runs one frame. True when that
    // point's tap went to this object (false: no RectTransform, hidden, or covered).
    bool tapButton(GameObject& button);
    // The shown object of that name (nullptr: none is shown).
    GameObject* shown(const std::string& name);
    bool isShown(const std::string& name) { return shown(name) != nullptr; }
    // The text of the shown label of that name (empty: none is shown).
    std::string shownText(const std::string& name);
    // Taps the centre of the shown button of that name; false when there is none or the tap
    // went elsewhere (covered, not interactable).
    bool tap(const std::string& name);
    // The scene's object of that name, shown or not (nullptr: none), as the HUD and the panels
    // keep their widgets to themselves; the text on it (empty: no such label); its button (a
    // missing one throws).
    GameObject* named(const std::string& name) { return world_->findAny(name); }
    std::string labelText(const std::string& name);
    Button& buttonNamed(const std::string& name);

    int storedInt(const std::string& key, int fallback = -999);
    std::string storedText(const std::string& key);

    // The scene's parts, found again after a reopen or a scene switch.
    Game& game();
    PlayerControl& player();
    const std::vector<CubeSet*>& tiles();
    CubeSet& tile(int column, int row);
    GameObject& board();
    GameObject& hole();
    GroundPosSetting& framing();
    GameControl& control();
    SetLevels& builder();
    // The scene's ad manager (on the kept "AdsManager" object).
    Ads& ads();
    // Raises the earned-reward event for a placement, as the ad network does at a video's end.
    void earnReward(int placement);

    // The solver's moves for the board on show (the main scene's latest load, or the gold
    // builder's current line).
    std::string solution();
    // The shortest moves from the start whose last one ends so (a refusal, a fall, a plain
    // roll: any other letter), every earlier one a plain roll; empty when the board has none.
    std::string movesEndingIn(char outcome);
    // Swipes the moves, then waits for the block's pass (false if it never comes).
    bool playToPass(const std::string& moves);
    bool playCurrentLevel() { return playToPass(solution()); }
    // The block's passes since the world was made.
    int passes() const { return passes_; }
    // Swipes one move at a time, each once the block is still and takes input again.
    bool play(const std::string& moves);
    // After a gold pass: waits for the pass panel, taps Next and waits for the next board.
    bool collectAndGoOn();

    static constexpr double kFrame = 1.0 / 60.0;

  private:
    void open();
    void close();
    void watchPasses();

    Options options_;
    std::unique_ptr<TempDir> ownDir_;
    std::unique_ptr<TempDir> ownData_;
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
    bool seeded_ = false;
    int passes_ = 0;
};

// A level line from nine rows of six codes, top row first ("011110", ...).
std::string Line(const std::vector<std::string>& rows);
// A level text of the given lines, each ended by a line feed.
std::string TextOfLines(const std::vector<std::string>& lines);
// The centre of the tile at (column, row) on the board, in the board's space.
Vec3 TileCentre(int column, int row);
// Puts the block straight onto cells: Stand on (column, row); LieLeftRight on it and the cell
// to its right; LieUpDown on it and the cell below it (row + 1). The board is taken unshifted.
void PlaceBlock(WorldRig& w, int state, int column, int row);
// Shows exactly the tiles of these cells (column, row) and hides the rest.
void ShowOnly(WorldRig& w, const std::vector<std::pair<int, int>>& cells);

}  // namespace tb
