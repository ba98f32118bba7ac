// The level lines of the team's funnel: each start, pass (with its moves) and fall of a level
// of the player's own progress, sent through the analytics kit.
#pragma once

#include "platform/event.h"
#include "platform/scene.h"

class Game;
class PlayerControl;

namespace tb::content {

// Listens to the controller's loads and counted moves and to the block's pass and fall. Levels
// played outside the progress (a shared link, a replay from the map) and the editor's test
// plays send nothing: the funnel is the way through the player's own levels.
class MoveCounter;

class LevelEvents : public Component {
  public:
    static LevelEvents& build(World& world, GameObject& hud, Game& game);

    // The level the lines of this attempt name; 0 while no counted level is on the board.
    int level() const { return level_; }
    // The moves of the attempt: the HUD's count when there is one (an undo takes a move back),
    // else the moves made since the load.
    int moves() const;

    void onFrame() override;

  private:
    int CountedLevel() const;
    void OnLoaded();
    void OnPass();

    Game* game_ = nullptr;
    PlayerControl* block_ = nullptr;
    const MoveCounter* counter_ = nullptr;
    int level_ = 0;
    int moves_ = 0;
    bool passed_ = false;   // this load's pass is sent
    bool falling_ = false;  // the block's fall was seen (an undo may take it back)
    Subscription steps_, loads_, passes_;
};

}  // namespace tb::content
