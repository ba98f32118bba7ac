// Level start, pass and fall as analytics level lines.
#include "content/LevelEvents.h"

#include "content/SceneHelpers.h"
#include "content/aids/MoveCounter.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/analytics.h"
#include "platform/ui.h"

namespace tb::content {

LevelEvents& LevelEvents::build(World& world, GameObject& hud, Game& game) {
    // On an element of its own that is never hidden, so a fall is seen whatever the HUD shows.
    auto& holder = element(world, "LevelEvents", &hud, kCentre, {0, 0}, {0, 0});
    auto& events = holder.addComponent<LevelEvents>();
    events.game_ = &game;
    events.block_ = game.playerControl;
    // The play aids are built before: the pass line counts the moves the player is shown.
    if (GameObject* counter = hud.findInTree("MoveCounterRoot"))
        events.counter_ = counter->getComponent<MoveCounter>();
    events.steps_ = game.StepCountedEvent.subscribe([&events] { ++events.moves_; });
    events.loads_ = game.LevelLoadedEvent.subscribe([&events] { events.OnLoaded(); });
    if (game.playerControl)
        events.passes_ =
            game.playerControl->PassLevelEvent.subscribe([&events] { events.OnPass(); });
    return events;
}

int LevelEvents::moves() const {
    return counter_ ? counter_->moves() : moves_;
}

int LevelEvents::CountedLevel() const {
    if (!game_ || !game_->guestLevelLine.empty() || game_->IsInEditorMode()) return 0;
    return game_->CurrentLevelNumber();
}

void LevelEvents::OnLoaded() {
    moves_ = 0;
    passed_ = false;
    falling_ = false;
    level_ = CountedLevel();
    if (level_ > 0) world().analytics().levelEvent(LevelAction::Start, level_, 0);
}

void LevelEvents::OnPass() {
    if (level_ <= 0 || passed_) return;
    passed_ = true;
    world().analytics().levelEvent(LevelAction::Pass, level_, moves());
}

void LevelEvents::onFrame() {
    // The block has no fall event: its fall is the flag rising, and the restart's load
    // follows. An undo in the fall lowers the flag and the attempt goes on: the next fall of
    // it is a fail again.
    const bool falling = block_ && block_->isPlayerDie;
    if (falling == falling_) return;
    falling_ = falling;
    if (falling && level_ > 0) world().analytics().levelEvent(LevelAction::Fail, level_, moves());
}

}  // namespace tb::content
