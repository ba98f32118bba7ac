// The real gold scene in a headless world (the main scene registered beside it), with a tile
// list of the test's own if asked, and helpers that play a level by its solution.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene.h"
#include "platform/store.h"
#include "tests/support/headless_world.h"
#include "tests/support/temp_dir.h"

namespace tb {
class AdsKit;
class CoinFly;
}  // namespace tb

class GameControl;
class SetLevels;
class PlayerControl;

namespace tbtest {

class GoldWorld {
  public:
    struct Options {
        // Written as the app's tile-list file; none: the shipped one.
        std::optional<std::string> levelsText;
        // Store keys set before the scene reads them.
        std::function<void(tb::Store&)> store;
        // Runs after the services exist and before the scene (script draws, say).
        std::function<void(tb::World&)> beforeScene;
        tb::ShareSheet* share = nullptr;
        tb::AdsKit* ads = nullptr;  // none: the world's network that never fills
        std::uint64_t seed = 3;
        // Frames run at once, so the controller has started and loaded its first level.
        int startFrames = 1;
    };
    explicit GoldWorld(Options options);
    GoldWorld() : GoldWorld(Options{}) {}
    ~GoldWorld();

    tb::HeadlessWorld& headless() { return *headless_; }
    tb::World& world() { return headless_->world(); }
    tb::Store& store();

    // The scene's parts, found again after a reopen or a scene switch.
    GameControl& control();
    SetLevels& builder();
    PlayerControl& player();

    void Frames(int n) { headless_->stepFrames(n); }
    void Seconds(double s) { headless_->stepSeconds(s); }
    // Swipes one move at a time, each once the block is still and takes input again.
    bool Play(const std::string& moves);
    // An optimal move string for the line on the board, from the tools' solver.
    std::string Solution();
    // After a pass: waits for the pass panel, taps Next and waits for the next board.
    bool CollectAndGoOn();
    // Taps the button of the object with that name (shown, on top).
    bool Tap(const std::string& name);
    // The scene's object of that name, shown or not (a missing one throws), and the text of its
    // label; the coins' flight of the pass panel.
    tb::GameObject& Object(const std::string& name);
    std::string Text(const std::string& name);
    tb::CoinFly& CoinFlight();

  private:
    std::unique_ptr<tb::TempDir> dataDir_;
    std::unique_ptr<tb::HeadlessWorld> headless_;
};

}  // namespace tbtest
