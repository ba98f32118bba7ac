// The real main scene in a headless world for the game-flow tests: a store seeded before the
// scene, taps on shown buttons by name, the solver's answer to the board on show, and an ad
// manager the tests can tell what was earned.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/panels/IQPanel.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "tests/support/headless_world.h"

class Ads;

namespace flowtest {

struct StoreSeed {
    std::vector<std::pair<std::string, int>> ints = {};
    std::vector<std::pair<std::string, std::string>> texts = {};
    // More set-up of the world's options (kits, settings) before it is built.
    std::function<void(tb::HeadlessWorld::Options&)> options = nullptr;
};

class FlowWorld {
  public:
    explicit FlowWorld(StoreSeed seed = {}, std::uint64_t randomSeed = 1);
    ~FlowWorld();

    tb::HeadlessWorld& hw() { return *hw_; }
    tb::World& world() { return hw_->world(); }
    Game& game() { return *Game::instance; }
    PlayerControl& block() { return *PlayerControl::instance; }

    int storedInt(const std::string& key, int fallback = -999);
    std::string storedText(const std::string& key);

    // The shown object of that name (nullptr: none is shown).
    tb::GameObject* shown(const std::string& name);
    bool isShown(const std::string& name) { return shown(name) != nullptr; }
    // The text of the shown label of that name (empty: none is shown).
    std::string shownText(const std::string& name);
    // The object of that name, shown or not (nullptr: none), and the text on it (empty: no
    // such label): the HUD and the panels keep their widgets to themselves.
    tb::GameObject* named(const std::string& name) { return world().findAny(name); }
    std::string labelText(const std::string& name);
    // Taps the centre of the shown button of that name; false when there is none or the tap
    // went elsewhere (covered, not interactable).
    bool tap(const std::string& name);
    void seconds(double s) { hw_->stepSeconds(s); }
    void frames(int n) { hw_->stepFrames(n); }

    // The solver's moves for the board the latest load put up.
    std::string solution();
    // The shortest moves from the start whose last one ends so (a refusal, a fall, a plain
    // roll: any other letter), every earlier one a plain roll; empty when the board has none.
    std::string movesEndingIn(char outcome);
    // Swipes the moves, then waits for the block's pass (false if it never comes).
    bool playToPass(const std::string& moves);
    bool playCurrentLevel() { return playToPass(solution()); }
    int passes() const { return passes_; }

    // The scene's ad manager (on the kept "AdsManager" object).
    Ads* ads() const { return ads_; }
    // Raises the earned-reward event for a placement, as the ad network does at a video's end.
    void earnReward(int placement);

  private:
    std::unique_ptr<tb::HeadlessWorld> hw_;
    Ads* ads_ = nullptr;
    int passes_ = 0;
};

// The scene's IQ panel, whose widgets the IQ tests read.
inline tb::content::IQPanelView& IQOf(Game& game) {
    return *game.world().findAny("IQUI")->getComponent<tb::content::IQPanelView>();
}

}  // namespace flowtest
