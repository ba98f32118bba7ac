// The game flow's panels, one file each, built on the main canvas. A panel with a component of
// its own (PassPanel.h, SuccessPanel.h, LossPanel.h, UnlockIQNotice.h, VideoTips.h,
// SkinPanel.h, PassEffects.h) builds and keeps its widgets and is handed to the controller
// whole.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/scene.h"

class Game;

namespace tb::content {

// Every panel below, in drawing order, above the HUD.
void buildPanels(World& world, GameObject& canvas, Game& game);

// A picture of a box wearing its skin, for the gift area and the skin panel.
GameObject& boxPicture(World& world, const std::string& name, GameObject* parent, Vec2 position,
                       float size, int type);

}  // namespace tb::content
