// A small stand-alone board scene for the puzzle tests: 54 tiles, the block, the hole marker,
// the framing and the HUD objects the level load touches, laid out as the real scene is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/haptics.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"

class Game;
class PlayerControl;
class CubeSet;
class GroundPosSetting;
class SoundManager;

namespace tbtest {

// Haptic pulses as given, in order.
class RecordingHaptics : public tb::Haptics {
  public:
    void pulse(tb::HapticKind kind) override { pulses.push_back(kind); }
    int count(tb::HapticKind kind) const {
        int n = 0;
        for (auto k : pulses) n += k == kind ? 1 : 0;
        return n;
    }
    std::vector<tb::HapticKind> pulses;
};

// A level line from nine rows of six codes, top row first ("011110", ...).
std::string Line(const std::vector<std::string>& rows);
// A level text of the given lines, each ended by a line feed.
std::string TextOf(const std::vector<std::string>& lines);
// The cell of tile i: column i mod 6, row i div 6, and its world centre (board unshifted).
tb::Vec3 TileCentre(int column, int row);

struct BoardScene {
    Game* game = nullptr;
    PlayerControl* player = nullptr;
    GroundPosSetting* framing = nullptr;
    tb::GameObject* board = nullptr;
    tb::GameObject* hole = nullptr;
    tb::Transform* outGroundRoot = nullptr;
    SoundManager* sound = nullptr;
    std::vector<CubeSet*> tiles;
    // Objects the load shows and hides.
    tb::GameObject* tipsUI = nullptr;
    tb::GameObject* leftRightTips = nullptr;
    tb::GameObject* upDownTips = nullptr;
    tb::GameObject* normalRoot = nullptr;
    tb::GameObject* specialRoot = nullptr;
    tb::GameObject* shakeLock = nullptr;
    tb::GameObject* soundLock = nullptr;
    tb::Text* levelCount = nullptr;
    tb::Text* starCount = nullptr;
    tb::Text* timeCount = nullptr;
    std::vector<tb::Image*> progressImages;
    tb::Button* shakeBtn = nullptr;
    tb::Button* soundBtn = nullptr;
    tb::Button* skinBtn = nullptr;
    tb::Button* iqBtn = nullptr;
    tb::AudioSource* music = nullptr;
    std::shared_ptr<tb::AudioClip> clip;  // one short clip used for every sound
};

// Builds the scene into the world with the level text given (no file is read), or, without
// one, with the shipped level file read through the world's files. The static holders are
// reset first, as the main scene set-up does.
BoardScene BuildBoardScene(tb::World& world, std::optional<std::string> levelText);

// Puts the block straight onto cells: Stand on (column, row); LieLeftRight on it and the cell
// to its right; LieUpDown on it and the cell below it (row + 1). The board is taken unshifted.
void PlaceBlock(BoardScene& scene, int state, int column, int row);
// Shows exactly the tiles of these cells (column, row) and hides the rest.
void ShowOnly(BoardScene& scene, const std::vector<std::pair<int, int>>& cells);

// A world of its own services plus the board scene, stepped at 60 frames a second.
class BoardWorld {
  public:
    explicit BoardWorld(const std::string& levelText, tb::Store* store = nullptr,
                        std::uint64_t seed = 7);
    ~BoardWorld();

    tb::World& world() { return *world_; }
    BoardScene& scene() { return scene_; }
    Game& game() { return *scene_.game; }
    PlayerControl& player() { return *scene_.player; }
    tb::Store& store() { return *store_; }
    RecordingHaptics& haptics() { return haptics_; }

    void Frames(int n);
    void Seconds(double s);
    // Queues a swipe ('R', 'L', 'U', 'D') and steps until it has been read (one physics step).
    void Swipe(char direction);
    // Swipes and waits until the block is still again (at most `limit` frames).
    void Move(char direction, int limit = 200);
    static constexpr double kFrame = 1.0 / 60.0;

  private:
    tb::MemoryStore ownStore_;
    tb::Store* store_;
    RecordingHaptics haptics_;
    std::unique_ptr<tb::World> world_;
    BoardScene scene_;
};

}  // namespace tbtest
