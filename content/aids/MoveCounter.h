// Par and best: the HUD's move counter of the attempt, the level's par (the solver's best) and
// the player's best, stored per level when a pass beats it.
#pragma once

#include <optional>
#include <string>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Game;
class PlayerControl;

namespace tb::content {

class MoveCounter : public Component {
  public:
    // The fewest moves of a pass of level N, under "bestMoves" + N (a key of our own).
    static constexpr const char* kBestKeyPrefix = "bestMoves";
    static std::string BestKey(int level) { return kBestKeyPrefix + std::to_string(level); }

    struct PassRecord {
        int level = 0;
        int moves = 0;
        int par = -1;
        int best = 0;  // after this pass
        bool parMet = false;
        bool newBest = false;
    };

    static MoveCounter& build(World& world, GameObject& hud, Game& game);

    int moves() const { return moves_; }
    int par() const { return par_; }  // -1 while unknown (no playable board)
    int level() const { return level_; }
    // The stored best of a level; 0 when it has not been passed with a count.
    int Best(int level) const;
    const std::optional<PassRecord>& lastPass() const { return lastPass_; }
    int passSerial() const { return passSerial_; }

    // The level number a guest play counts for (a replay from the map); 0: none.
    void SetGuestLevel(int level) { guestLevel_ = level; }
    // Undo takes a counted move back.
    void TakeBack();

    void onFrame() override;

  private:
    // The card's size, canvas units: three lines of the counter's text.
    static constexpr float kCardWidth = 190;
    static constexpr float kCardHeight = 150;
    void OnLevelLoaded();
    void OnPass();
    void Show();

    Game* game_ = nullptr;
    PlayerControl* block_ = nullptr;
    GameObject* pill_ = nullptr;
    Text* text_ = nullptr;
    int moves_ = 0;
    int par_ = -1;
    int level_ = 0;
    std::optional<PassRecord> lastPass_;
    int passSerial_ = 0;
    int guestLevel_ = 0;
    Subscription steps_, loads_, passes_;
};

}  // namespace tb::content
