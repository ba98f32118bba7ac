// The gold scene in a headless world, and playing its levels by their solutions.
#include "tests/support/gold_world.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "goldflow/SetLevels.h"
#include "kits/sqlite_store.h"
#include "platform/coinfly.h"
#include "platform/ui.h"
#include "tools/level_text.h"
#include "tools/solver.h"

using namespace tb;

namespace tbtest {

GoldWorld::GoldWorld(Options options) {
    HeadlessWorld::Options o;
    o.scene = buildGoldScene;
    o.sceneName = kGoldSceneName;
    o.seed = options.seed;
    o.kits.share = options.share;
    o.kits.ads = options.ads;
    if (options.levelsText) {
        dataDir_ = std::make_unique<TempDir>("tipbox-gold");
        // An output stream creates the file but not its folder, so Resources has to exist first.
        std::filesystem::create_directories(dataDir_->file("Resources"));
        std::ofstream(dataDir_->file("Resources/TileLevels.txt"), std::ios::binary)
            << *options.levelsText;
        o.dataFolder = dataDir_->path();
    }
    // The store's set-up is its first state: a reopen finds what the run before it left.
    auto seeded = std::make_shared<bool>(false);
    // The options are captured by value because the hook can run after this constructor has
    // returned. The store set-up runs once, while beforeScene and the scene registration run each
    // time the hook does.
    o.beforeScene = [options, seeded](HeadlessWorld& h) {
        // Both scenes by name, so the gold scene's way back has somewhere to go.
        registerScenes(h.world());
        if (options.store && !*seeded) options.store(h.store());
        *seeded = true;
        if (options.beforeScene) options.beforeScene(h.world());
    };
    headless_ = std::make_unique<HeadlessWorld>(std::move(o));
    Frames(options.startFrames);
}

GoldWorld::~GoldWorld() = default;

Store& GoldWorld::store() {
    return headless_->store();
}

// Looked up by name on each call rather than cached, so no pointer from an earlier scene is kept.
// The result is dereferenced unchecked: call it only while the gold scene is up. The same holds
// for builder() and player().
GameControl& GoldWorld::control() {
    return *world().findAny("GameControl")->getComponent<GameControl>();
}

SetLevels& GoldWorld::builder() {
    return *world().findAny("SetLevels")->getComponent<SetLevels>();
}

PlayerControl& GoldWorld::player() {
    return *world().findAny("Player")->getComponent<PlayerControl>();
}

// Plays one letter at a time and stops with false at the first move that can't start or finish. It
// returns after the last move without waiting for a pass. An empty string returns true with
// nothing played, so check Solution() for an empty answer first.
bool GoldWorld::Play(const std::string& moves) {
    for (char m : moves) {
        // Before each move, not after: the last one may be a pass, which keeps touches off.
        const bool ready = headless_->runUntil(
            [this] {
                // The block is searched for again at every poll, and a missing one counts as not
                // ready, so the wait also spans a moment with no block in the scene.
                GameObject* block = world().findAny("Player");
                auto* pc = block ? block->getComponent<PlayerControl>() : nullptr;
                return pc && !pc->isTurning && MyData::CanTouch;
            },
            900);
        if (!ready || !headless_->swipe(std::string(1, m), 900)) return false;
    }
    return true;
}

std::string GoldWorld::Solution() {
    const auto& lines = builder().Levels;
    // This count is 0-based: 0 reads the first line, and a value equal to the number of lines
    // gives an empty string.
    const int k = MyData::CurrentLevelCount;
    if (k < 0 || k >= static_cast<int>(lines.size())) return {};
    auto board = levels::readTileListLine(lines[static_cast<std::size_t>(k)]);
    if (!board) return {};
    return levels::solve(*board.board).moves;
}

bool GoldWorld::Tap(const std::string& name) {
    GameObject* o = world().find(name);
    return o && headless_->tapButton(*o);
}

// Throws with the missing name instead of returning null, which lets Text, CoinFlight and
// CollectAndGoOn use the reference directly.
GameObject& GoldWorld::Object(const std::string& name) {
    GameObject* o = world().findAny(name);
    if (!o) throw std::runtime_error("no object " + name + " in the gold scene");
    return *o;
}

std::string GoldWorld::Text(const std::string& name) {
    // The tb:: is needed: inside this class plain Text names the method, not the component.
    auto* text = Object(name).getComponent<tb::Text>();
    if (!text) throw std::runtime_error(name + " has no text");
    return text->text;
}

CoinFly& GoldWorld::CoinFlight() {
    auto* fly = Object("GoldCoinFly").getComponent<CoinFly>();
    if (!fly) throw std::runtime_error("GoldCoinFly has no coin flight");
    return *fly;
}

// Call it once a level has been passed: it waits for the next-level button, taps it and waits for
// the following level. False means the button never showed, the tap failed or the level didn't
// load in time.
bool GoldWorld::CollectAndGoOn() {
    GameControl& c = control();
    GameObject& next = Object("NextLevelBtn");
    GameObject& panel = Object("PassLevelUI");
    if (!headless_->runUntil([&] { return next.shownInTree(); }, 600)) return false;
    Seconds(1.0);  // the panel's effects and sounds play out
    if (!Tap("NextLevelBtn")) return false;
    return headless_->runUntil(
        [&] { return !panel.shown() && c.loadedLevel() == c.UIShowLevelCount; }, 600);
}

}  // namespace tbtest
