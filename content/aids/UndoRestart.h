// Undo and restart: two HUD buttons. Undo tips the block back over its last move (or, after a
// fall, puts it back where it stood); restart puts it on the start at once.
#pragma once

#include <optional>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

class Game;
class PlayerControl;

namespace tb::content {

class MoveCounter;

class UndoRestart : public Component {
  public:
    static constexpr int kTipFrames = 9;  // as a roll: 10 degrees a frame

    static UndoRestart& build(World& world, GameObject& hud, Game& game, MoveCounter& counter);

    // What was done; false (and nothing done) when it is not possible now.
    bool Undo();
    bool Restart();
    bool mayUndo() const;
    bool mayRestart() const;
    std::size_t historySize() const { return history_.size(); }

    Event<const char*> UsedEvent;  // "undo" or "restart", for traces

    void onFrame() override;

  private:
    // The block as it rested before a move: enough to put it back exactly.
    struct Rest {
        Vec3 position;  // in the board's space
        Quat rotation;
        int state = 1;
    };
    std::optional<Rest> RestNow() const;
    void PutBack(const Rest& rest);
    bool Available() const;
    Sequence TipBack(Rest from, Rest to, Vec3 pivot, Vec3 axis, float degrees);

    Game* game_ = nullptr;
    PlayerControl* block_ = nullptr;
    MoveCounter* counter_ = nullptr;
    GameObject* undoBtn_ = nullptr;
    GameObject* restartBtn_ = nullptr;
    std::vector<Rest> history_;
    bool tipping_ = false;
    Subscription steps_, loads_;
};

}  // namespace tb::content
