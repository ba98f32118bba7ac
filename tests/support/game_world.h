// The real main scene in a headless world for the puzzle and flow tests, playing a level text
// of the test's own, with helpers that put the block and the tiles where a case needs them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "tests/support/headless_world.h"
#include "tests/support/temp_dir.h"

class Game;
class PlayerControl;
class CubeSet;
class GroundPosSetting;

namespace tbtest {

// A level line from nine rows of six codes, top row first ("011110", ...).
std::string Line(const std::vector<std::string>& rows);
// A level text of the given lines, each ended by a line feed.
std::string TextOf(const std::vector<std::string>& lines);
// The centre of the tile at (column, row) on the board, in the board's space.
tb::Vec3 TileCentre(int column, int row);

class GameWorld {
  public:
    struct Options {
        // Written as the app's level file; none: the shipped level file.
        std::optional<std::string> levelText;
        // The stored level ("UIShowLevelCount") the controller starts on; 0 leaves it unset.
        int level = 0;
        // Further store keys, set before the scene reads them.
        std::function<void(tb::Store&)> store;
        std::uint64_t seed = 7;
        // Service kits of the test's own (analytics, ...); the rest are the quiet stand-ins.
        tb::Services kits;
    };
    explicit GameWorld(Options options);
    // The level text at a stored level (1 is what a fresh store starts on), with further keys.
    explicit GameWorld(std::string levelText, int level = 0,
                       std::function<void(tb::Store&)> store = {});
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    tb::HeadlessWorld& headless() { return *headless_; }
    tb::World& world() { return headless_->world(); }
    tb::Store& store();
    tb::RecordingHaptics& haptics() { return headless_->haptics(); }
    tb::RecordingAudio& audio() { return headless_->audio(); }

    // The scene's parts, as its controller holds them.
    Game& game() { return *game_; }
    PlayerControl& player() { return *player_; }
    const std::vector<CubeSet*>& tiles() const;
    CubeSet& tile(int column, int row) const;
    tb::GameObject& board() const;
    tb::GameObject& hole() const;
    GroundPosSetting& framing() const;

    // The scene's object of that name, shown or not (nullptr: none), as the HUD and the panels
    // keep their widgets to themselves; the text on it (empty: no such label).
    tb::GameObject* Named(const std::string& name) { return world().findAny(name); }
    std::string LabelText(const std::string& name);
    tb::Button& ButtonNamed(const std::string& name);

    void Frames(int n);
    void Seconds(double s);
    // Queues a swipe ('R', 'L', 'U', 'D') and steps until a physics step has read it.
    void Swipe(char direction);
    // Swipes and waits until the block is still again (at most `limit` frames).
    void Move(char direction, int limit = 200);
    static constexpr double kFrame = 1.0 / 60.0;

  private:
    std::unique_ptr<tb::TempDir> dataDir_;
    std::unique_ptr<tb::HeadlessWorld> headless_;
    Game* game_ = nullptr;
    PlayerControl* player_ = nullptr;
};

// Puts the block straight onto cells: Stand on (column, row); LieLeftRight on it and the cell
// to its right; LieUpDown on it and the cell below it (row + 1). The board is taken unshifted.
void PlaceBlock(GameWorld& w, int state, int column, int row);
// Shows exactly the tiles of these cells (column, row) and hides the rest.
void ShowOnly(GameWorld& w, const std::vector<std::pair<int, int>>& cells);

}  // namespace tbtest
