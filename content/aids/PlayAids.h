// The play aids on the main scene's canvas: the one call the HUD's set-up makes.
#pragma once

#include "platform/scene.h"

class Game;

namespace tb::content {

// After the HUD and the panels: the hint bulb, the move counter and the pass panel's par line.
void buildPlayAids(World& world, GameObject& hud, Game& game);

}  // namespace tb::content
