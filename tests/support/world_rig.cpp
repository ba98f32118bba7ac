// The world rig: services for tests, the seeded store, scene set-up, scripted input and play.
#include "tests/support/world_rig.h"
#include "tests/support/paths.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "goldflow/SetLevels.h"
#include "kits/disk_files.h"
#include "kits/settings_loader.h"
#include "kits/sqlite_store.h"
#include "services/Ads.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb {

// ---------------------------------------------------------------------------------------------
// Recorders

void RecordingAudio::play(AudioSource& source, float delaySeconds) {
    Play p;
    // The clip's name is copied, so the record stays readable after the source is gone; a source
    // without a clip is recorded under an empty name.
    p.clip = source.clip ? source.clip->name : std::string();
    p.volume = source.volume;
    p.delay = delaySeconds;
    p.loop = source.loop;
    p.timeMicros = gameTime_ ? gameTime_() : 0;
    plays_.push_back(p);
    std::int64_t now = realTime_ ? realTime_() : 0;
    double length = source.clip ? source.clip->length() : 0.0;
    // The end is the current time plus delay and clip length, rounded to a microsecond, with a
    // negative delay counted as zero. At 2,000,000 with a 0.5 s delay and a 1.25 s clip it is
    // 3,750,000. Playing the same source again replaces its earlier end.
    endsAt_[&source] =
        source.loop
            ? -1
            : now + static_cast<std::int64_t>((std::max(0.0f, delaySeconds) + length) * 1e6 + 0.5);
}

void RecordingAudio::stop(AudioSource& source) {
    // An entry stays after its clip has run out, so stopping a finished source still counts as a
    // stop. A second stop in a row, or one on a source that was not played, does not.
    if (endsAt_.erase(&source) > 0) ++stops_;
}

bool RecordingAudio::isPlaying(const AudioSource& source) const {
    auto it = endsAt_.find(&source);
    if (it == endsAt_.end()) return false;
    // A negative end means a loop, which plays until stop(). Otherwise the source falls silent
    // exactly at its end time, so a play without clip or delay is over at once.
    return it->second < 0 || (realTime_ ? realTime_() : 0) < it->second;
}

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
// Making the world

namespace {

std::string contentFolder() {
    std::string src = testpaths::sourceDir();
    return src.empty() ? defaultContentFolder() : src + "/content";
}

bool blockStill() {
    // Without a player this is false, so a swipe waiting on it keeps stepping frames instead of
    // going on.
    return PlayerControl::instance && !PlayerControl::instance->isTurning;
}

}  // namespace

WorldRig::Options WorldRig::mainScene(StoreSeed seed, std::uint64_t randomSeed) {
    Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.seed = randomSeed;
    o.store = std::move(seed);
    o.startFrames = 1;
    o.swipeReady = blockStill;
    return o;
}

WorldRig::Options WorldRig::board(std::optional<std::string> levelText, int level,
                                  std::function<void(Store&)> fill) {
    // No swipeReady is set here, unlike in mainScene(): swipe() goes on as soon as a move has been
    // taken, even if the block is still turning, unless the test calls setSwipeReady().
    Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.seed = 7;
    o.levelText = std::move(levelText);
    if (level != 0) o.store.ints.emplace_back("UIShowLevelCount", level);
    o.store.fill = std::move(fill);
    o.startFrames = 1;  // the start: the first level load
    return o;
}

WorldRig::Options WorldRig::goldScene() {
    Options o;
    o.scene = buildGoldScene;
    o.sceneName = kGoldSceneName;
    o.allScenes = true;  // the gold scene's way back has somewhere to go
    o.seed = 3;
    o.startFrames = 1;
    return o;
}

WorldRig::WorldRig() : WorldRig(Options{}) {}

WorldRig::WorldRig(SceneBuilder scene)
    : WorldRig([&] {
          Options o;
          o.scene = std::move(scene);
          return o;
      }()) {}

WorldRig::WorldRig(Options options) : options_(std::move(options)) {
    if (options_.store.options) {
        // The hook is moved out and cleared before it runs, because it receives the very options
        // that hold it and may change their store field while it is running.
        auto more = std::move(options_.store.options);
        options_.store.options = nullptr;
        more(options_);
    }
    if (options_.folder.empty()) {
        // The member keeps the temp folder alive across reopen() and removes it with the rig. A
        // folder passed in by the test has no TempDir and is left in place.
        ownDir_ = std::make_unique<TempDir>("tipbox-world");
        folder_ = ownDir_->path();
    } else {
        folder_ = options_.folder;
    }
    if (options_.levelText || options_.tileList) {
        // The app's data folder with only these files: the game reads them as it reads the
        // shipped ones.
        ownData_ = std::make_unique<TempDir>("tipbox-levels");
        // An ofstream does not create missing folders, so Resources has to exist before the files
        // are written.
        std::filesystem::create_directories(ownData_->file("Resources"));
        // The stream is a temporary: the text is flushed and the file closed at the end of the
        // statement, before open() lets the game read it.
        if (options_.levelText)
            std::ofstream(ownData_->file("Resources/LevelData.txt"), std::ios::binary)
                << *options_.levelText;
        if (options_.tileList)
            std::ofstream(ownData_->file("Resources/TileLevels.txt"), std::ios::binary)
                << *options_.tileList;
        // A data folder named in the options takes precedence over the one just written.
        if (options_.dataFolder.empty()) options_.dataFolder = ownData_->path();
    }
    // seconds() loops until the world's clock has moved far enough, so a frame needs a positive
    // length.
    if (options_.frameMicros <= 0) options_.frameMicros = 16667;
    if (options_.loadShippedSettings) {
        std::string shipped = contentFolder() + "/settings.json";
        applySettingsFile(settings_, shipped, log_, false);
    }
    // Applied after the shipped file, so that a test's own values win.
    for (const auto& [k, v] : options_.settings) settings_.set(k, v);
    swipeReady_ = options_.swipeReady ? options_.swipeReady : [] { return true; };
    open();
    frames(options_.startFrames);
    // The listener is added after the start frames, so a pass during them is not counted. With no
    // start frames none is added here; only reopen() does it then.
    if (options_.startFrames > 0) watchPasses();
}

WorldRig::~WorldRig() {
    close();
}

void WorldRig::open() {
    // The recorder is built before the world, so its clocks look up world_ at each call and give 0
    // until there is one. This way they also follow the world that a reopen creates.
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
    // Runs last, so a test can replace any service set above. The seed below still goes to store_
    // itself.
    if (options_.services) options_.services(services);
    world_ = std::make_unique<World>(services, options_.seed);
    if (options_.allScenes) registerScenes(*world_);
    if (!seeded_) {
        seeded_ = true;
        for (const auto& [k, v] : options_.store.ints) store_->setInt(k, v);
        for (const auto& [k, v] : options_.store.texts) store_->setString(k, v);
        if (options_.store.fill) options_.store.fill(*store_);
    }
    // Unlike the seed, this runs at every opening, so scripted draws or a set clock are applied
    // again after reopen().
    if (options_.beforeScene) options_.beforeScene(*this);
    if (options_.scene) {
        world_->registerScene(options_.sceneName, options_.scene);
        world_->loadScene(options_.sceneName);
    }
}

void WorldRig::close() {
    world_.reset();  // first: components may still write to the store as they go
    // The world holds plain pointers to the store, files and audio, so these may go only after it.
    store_.reset();
    files_.reset();
    audio_.reset();
}

void WorldRig::reopen() {
    // The folders, settings, device, log, haptics and pass count carry over. World, store, files
    // and audio are new objects, so references taken earlier are dead and the recorded plays start
    // empty. No start frames are run; the test steps them itself.
    close();
    open();
    watchPasses();
}

void WorldRig::watchPasses() {
    GameObject* block = world_->findAny("Player");
    auto* pc = block ? block->getComponent<PlayerControl>() : nullptr;
    // A scene without a block is accepted, and its pass count simply stays where it is.
    if (pc) pc->PassLevelEvent.add([this] { ++passes_; }, this);
}

// ---------------------------------------------------------------------------------------------
// Time and input

void WorldRig::frames(int n) {
    double dt = static_cast<double>(options_.frameMicros) / 1e6;
    for (int i = 0; i < n; ++i) world_->frame(dt);
}

void WorldRig::seconds(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    // Whole frames are run, so the wait can overshoot a little: at 16667 microseconds a frame, 1.0
    // s takes 60 frames, or 1,000,020 microseconds.
    auto target = static_cast<std::int64_t>(std::llround(seconds * 1e6));
    std::int64_t start = world_->unscaledTimeMicros();
    while (world_->unscaledTimeMicros() - start < target) frames(1);
}

bool WorldRig::runUntil(const std::function<bool()>& pred, int maxFrames) {
    if (pred()) return true;
    for (int i = 0; i < maxFrames; ++i) {
        frames(1);
        if (pred()) return true;
    }
    return false;
}

void WorldRig::setSwipeReady(std::function<bool()> ready) {
    // An empty function would throw when runUntil() calls it, so it is replaced by a test that
    // always holds.
    swipeReady_ = ready ? std::move(ready) : [] { return true; };
}

bool WorldRig::swipe(std::string_view moves, int maxFramesPerMove) {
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
        // This wait has to follow the one above. Before the swipe is taken the block is still at
        // rest, so the ready test could hold at once and the next swipe would be sent too early.
        if (!runUntil(swipeReady_, maxFramesPerMove)) return false;
    }
    return true;
}

void WorldRig::queueSwipe(char direction) {
    auto d = swipeFromLetter(direction);
    world_->input().swipe(d ? *d : SwipeDirection::Other);
    for (int i = 0; i < 5 && !world_->input().empty(); ++i) frames(1);
}

void WorldRig::move(char direction, int limit) {
    queueSwipe(direction);
    PlayerControl& block = player();
    // A swipe that starts no turn, such as a refused one, ends the loop without a further frame.
    for (int i = 0; i < limit && block.isTurning; ++i) frames(1);
}

void WorldRig::tapAt(Vec2 canvasPoint) {
    world_->input().tap(canvasPoint);
    frames(1);
}

bool WorldRig::tapButton(GameObject& button) {
    auto* rect = button.getComponent<RectTransform>();
    if (!rect) return false;
    Vec2 p = rect->screenRect().center();
    // Asked before the tap, since the tap's frame may hide or move the button. The tap is sent
    // even when something else would receive it; only the result tells.
    bool hits = ui::hitTest(*world_, p).object == &button;
    tapAt(p);
    return hits;
}

namespace {
GameObject* findShown(GameObject& o, const std::string& name) {
    // A hidden object ends the search of its whole branch. Among the rest the order is parent
    // first, then children in turn, so the first of several objects with one name wins.
    if (!o.shownInTree()) return nullptr;
    if (o.name() == name) return &o;
    for (GameObject* c : o.children())
        if (GameObject* hit = findShown(*c, name)) return hit;
    return nullptr;
}
}  // namespace

GameObject* WorldRig::shown(const std::string& name) {
    for (GameObject* root : world_->roots())
        if (GameObject* hit = findShown(*root, name)) return hit;
    return nullptr;
}

std::string WorldRig::shownText(const std::string& name) {
    GameObject* o = shown(name);
    Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

bool WorldRig::tap(const std::string& name) {
    GameObject* o = shown(name);
    // Only the first shown object of that name is considered. If it has no Button, nothing is
    // tapped and no frame runs.
    if (!o || !o->getComponent<Button>()) return false;
    return tapButton(*o);
}

std::string WorldRig::labelText(const std::string& name) {
    GameObject* o = named(name);
    Text* text = o ? o->getComponent<Text>() : nullptr;
    return text ? text->text : std::string();
}

Button& WorldRig::buttonNamed(const std::string& name) {
    GameObject* o = named(name);
    Button* button = o ? o->getComponent<Button>() : nullptr;
    if (!button) throw std::runtime_error("no button named " + name);
    return *button;
}

int WorldRig::storedInt(const std::string& key, int fallback) {
    return store_->getInt(key, fallback);
}

std::string WorldRig::storedText(const std::string& key) {
    return store_->getString(key, "");
}

// ---------------------------------------------------------------------------------------------
// The scenes' parts

namespace {
template <typename T>
T& partOf(World& world, const char* object) {
    GameObject* o = world.findAny(object);
    T* part = o ? o->getComponent<T>() : nullptr;
    // One error covers both a missing object and an object without the wanted component.
    if (!part) throw std::runtime_error(std::string("the scene has no ") + object);
    return *part;
}
}  // namespace

Game& WorldRig::game() {
    GameObject* o = world_->findAny("Game");
    Game* g = o ? o->getComponent<Game>() : nullptr;
    // The component on the object named "Game" comes first; the static instance serves when the
    // name leads to none.
    if (!g) g = Game::instance;
    if (!g) throw std::runtime_error("the scene has no Game");
    return *g;
}

PlayerControl& WorldRig::player() {
    return partOf<PlayerControl>(*world_, "Player");
}

const std::vector<CubeSet*>& WorldRig::tiles() {
    return game().Grounds;
}

CubeSet& WorldRig::tile(int column, int row) {
    // Tiles are stored row by row, six to a row: column 2, row 3 is index 3 * 6 + 2 = 20. at()
    // checks only the final index, so the column must stay within 0 to 5; column 6 of row 0 would
    // give the first tile of row 1.
    return *game().Grounds.at(static_cast<std::size_t>(row * 6 + column));
}

GameObject& WorldRig::board() {
    return *game().GroundRoot->gameObject().parent();
}

GameObject& WorldRig::hole() {
    return game().passLevelTriggerObj->gameObject();
}

GroundPosSetting& WorldRig::framing() {
    return *board().getComponent<GroundPosSetting>();
}

GameControl& WorldRig::control() {
    return partOf<GameControl>(*world_, "GameControl");
}

SetLevels& WorldRig::builder() {
    return partOf<SetLevels>(*world_, "SetLevels");
}

Ads& WorldRig::ads() {
    if (!Ads::instance) throw std::runtime_error("the scene has no ad manager");
    return *Ads::instance;
}

void WorldRig::earnReward(int placement) {
    if (!Ads::instance) return;
    // Set before the event is raised, so its listeners find the placement in place.
    Ads::instance->currentAdPlacement = static_cast<AdPlacement>(placement);
    Ads::instance->OnUserEarnedRewardEvent.invoke();
}

// ---------------------------------------------------------------------------------------------
// Playing the board on show

namespace {

// The board on show: the gold builder's current line, or the main scene's latest load.
levels::BoardResult boardOnShow(WorldRig& w) {
    // A SetLevels component marks the gold scene. Its level count is a zero-based index into the
    // lines, whereas the main scene's count below starts at 1, so level 1 there reads Levels[0]. A
    // count out of range gives an empty result, which callers test as false.
    if (GameObject* o = w->findAny("SetLevels"); o && o->getComponent<SetLevels>()) {
        const auto& lines = w.builder().Levels;
        const int k = MyData::CurrentLevelCount;
        if (k < 0 || k >= static_cast<int>(lines.size())) return {};
        return levels::readTileListLine(lines[static_cast<std::size_t>(k)]);
    }
    Game& g = w.game();
    const int line = g.CurrentloadLevelCount;
    if (line < 1 || line > static_cast<int>(g.Levels.size())) return {};
    return levels::readLevelLine(g.Levels[line - 1]);
}

}  // namespace

std::string WorldRig::solution() {
    levels::BoardResult board = boardOnShow(*this);
    // No board gives an empty string, which playToPass() rejects at once, so playCurrentLevel()
    // then fails without stepping a frame.
    if (!board) return {};
    return levels::solve(*board.board).moves;
}

std::string WorldRig::movesEndingIn(char outcome) {
    levels::BoardResult board = boardOnShow(*this);
    if (!board) return {};
    const levels::Outcome want = outcome == 'R'   ? levels::Outcome::Refused
                                 : outcome == 'F' ? levels::Outcome::Fell
                                                  : levels::Outcome::Rolled;
    struct Node {
        levels::BlockState state;
        std::string path;
    };
    // A breadth-first search: the vector is the queue, read by index and never shortened. Shorter
    // paths are expanded first, so the first path with the wanted outcome is a shortest one.
    std::vector<Node> frontier{{levels::startState(*board.board), ""}};
    std::vector<levels::BlockState> seen{frontier[0].state};
    // The limit stops the search after 2000 expanded states, and the result is then empty.
    for (std::size_t i = 0; i < frontier.size() && i < 2000; ++i) {
        // A copy, not a reference: the push_back below can reallocate the vector while this node
        // is still in use.
        const Node node = frontier[i];
        for (levels::Move m : levels::kMoves) {
            levels::Step step = levels::applyMove(*board.board, node.state, m);
            std::string path = node.path + levels::letterOf(m);
            // Checked before the seen list, because the last move may lead to a known state. For a
            // plain roll the answer is therefore a single letter, the first move that rolls from
            // the start.
            if (step.outcome == want) return path;
            // Only a plain roll leaves a state to go on from; any other outcome ends this path.
            if (step.outcome != levels::Outcome::Rolled) continue;
            bool known = false;
            for (const auto& s : seen) known = known || s == step.state;
            if (known) continue;
            // Marked when queued rather than when expanded, so that two paths to one state do not
            // queue it twice.
            seen.push_back(step.state);
            frontier.push_back({step.state, path});
        }
    }
    return {};
}

bool WorldRig::playToPass(const std::string& moves) {
    if (moves.empty()) return false;
    // Read before swiping, since the pass may already arrive during the waits inside swipe(). The
    // final wait then succeeds at once.
    const int before = passes_;
    if (!swipe(moves)) return false;
    return runUntil([&] { return passes_ > before; }, 400);
}

bool WorldRig::play(const std::string& moves) {
    for (char m : moves) {
        // Before each move, not after: the last one may be a pass, which keeps touches off.
        const bool ready = runUntil(
            [this] {
                GameObject* block = world_->findAny("Player");
                auto* pc = block ? block->getComponent<PlayerControl>() : nullptr;
                return pc && !pc->isTurning && MyData::CanTouch;
            },
            900);
        // One letter per call, so that touch input is checked before each swipe. The result says
        // that the moves were taken, not that the block passed.
        if (!ready || !swipe(std::string(1, m), 900)) return false;
    }
    return true;
}

bool WorldRig::collectAndGoOn() {
    GameControl& c = control();
    // The pass panel keeps its widgets to itself: found by name.
    GameObject* next = named("NextLevelBtn");
    // Both are looked up whether shown or not, as the panel may not be up yet. Missing widgets
    // throw, while a wait that runs out returns false.
    GameObject* panel = named("PassLevelUI");
    if (!next || !panel) throw std::runtime_error("the gold scene has no pass panel");
    if (!runUntil([&] { return next->shownInTree(); }, 600)) return false;
    seconds(1.0);  // the panel's effects and sounds play out
    if (!tap("NextLevelBtn")) return false;
    // Both conditions are needed: the panel being hidden does not show that the next board is
    // loaded, so the loaded level must also match the level on display.
    return runUntil([&] { return !panel->shown() && c.loadedLevel() == c.UIShowLevelCount; }, 600);
}

// ---------------------------------------------------------------------------------------------
// Boards of a test's own

std::string Line(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& row : rows)
        for (char c : row) {
            // A comma goes before each code but the first, also across row ends: rows "01" and
            // "10" give "0,1,1,0". Row lengths are not checked.
            if (!out.empty()) out += ',';
            out += c;
        }
    return out;
}

std::string TextOfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

Vec3 TileCentre(int column, int row) {
    // Tiles are one unit apart and centred on the origin: columns 0 to 5 run from x = -2.5 to 2.5,
    // rows 0 to 8 from z = 4 down to -4.
    return {static_cast<float>(column) - 2.5f, 0.0f, 4.0f - static_cast<float>(row)};
}

void PlaceBlock(WorldRig& w, int state, int column, int row) {
    auto& pc = w.player();
    // In the board's space, so a framing shift moves the block with the tiles.
    Vec3 centre = TileCentre(column, row) + Vec3(0, 1.5f, 0);
    // The upright pose is the default: a state that is neither of the two lying ones is placed
    // standing, with its centre at height 1.5.
    Quat rotation = Quat::identity();
    if (state == static_cast<int>(PlayerControl::PlayerState::LieLeftRight)) {
        // Half a unit to the right puts the centre between the two cells: for column 2, row 4 the
        // tile is at x = -0.5 and the block at x = 0. Lying down, its centre is also half a unit
        // lower.
        centre = TileCentre(column, row) + Vec3(0.5f, 1.0f, 0);
        rotation = Quat::angleAxis(90, {0, 0, 1});
    } else if (state == static_cast<int>(PlayerControl::PlayerState::LieUpDown)) {
        // Rows grow towards negative z, so the cell below is reached with -0.5: from row 4 at z =
        // 0 the block's centre goes to z = -0.5, halfway to row 5.
        centre = TileCentre(column, row) + Vec3(0, 1.0f, -0.5f);
        rotation = Quat::angleAxis(90, {1, 0, 0});
    }
    pc.transform().setRotation(rotation);
    pc.transform().setLocalPosition(centre);
    // The block did not roll here, so its state is set by hand and must match the pose given
    // above.
    pc.currentPlayState = static_cast<PlayerControl::PlayerState>(state);
}

void ShowOnly(WorldRig& w, const std::vector<std::pair<int, int>>& cells) {
    // Everything is hidden first, so the result does not depend on what was shown before. An empty
    // list leaves no tile shown, and a repeated cell does no harm.
    for (auto* t : w.tiles()) t->gameObject().hide();
    for (auto [c, r] : cells) w.tile(c, r).gameObject().show();
}

}  // namespace tb
