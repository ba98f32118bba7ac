// Builds the play aids and wires them to each other.
#include "content/aids/PlayAids.h"

#include "content/aids/DailyCard.h"
#include "content/aids/HintButton.h"
#include "content/aids/LevelMap.h"
#include "content/aids/MoveCounter.h"
#include "content/aids/ParBadge.h"
#include "content/aids/ShareLevelButton.h"
#include "content/aids/SharedLevel.h"
#include "content/aids/UndoRestart.h"
#include "flow/Game.h"

namespace tb::content {

void buildPlayAids(World& world, GameObject& hud, Game& game) {
    HintButton::build(world, hud, game);
    MoveCounter& counter = MoveCounter::build(world, hud, game);
    UndoRestart::build(world, hud, game, counter);
    GameObject* canvas = hud.parent();
    // The par badge and the share button sit on the pass panel's own object.
    if (GameObject* pass = canvas ? canvas->findInTree("PassLevelUI") : nullptr) {
        ParBadge::build(world, *pass, counter);
        ShareLevelButton::build(world, *pass, game);
    }
    if (canvas) {
        SharedLevel& shared = SharedLevel::build(world, *canvas, game, counter);
        LevelMap::build(world, hud, *canvas, game, counter, shared);
        DailyCard::build(world, hud, game, counter, shared);
    }
}

}  // namespace tb::content
