// The home screen's own buttons (the IQ and rate panels are components of their own, IQPanel.h
// and RatePanel.h): the rate, share and skip buttons and the update and
// more-games buttons, with their icons.
#pragma once

#include <memory>

#include "platform/graphics.h"
#include "platform/scene.h"

class Game;

namespace tb::content {

class HudView;

// The icons of the home buttons and the IQ panel, painted by code once and shared.
struct HomeIcons {
    std::shared_ptr<Texture> share;   // three linked dots
    std::shared_ptr<Texture> skip;    // two chevrons and a bar: on to the next level
    std::shared_ptr<Texture> update;  // an arrow up out of a tray
    std::shared_ptr<Texture> more;    // four rounded tiles
    std::shared_ptr<Texture> podium;  // three steps: the leaderboard
    std::shared_ptr<Texture> close;   // a cross
    std::shared_ptr<Texture> bulb;    // a light bulb: the IQ score
};
const HomeIcons& homeIcons();

// Rate, share and skip at the bottom middle of the HUD, update and more games at its right.
void buildHomeButtons(World& world, HudView& hud, Game& game);  // HomeButtons.cpp

}  // namespace tb::content
