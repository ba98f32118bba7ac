// The gold scene's own parts of the UI: its icons (coin, gear, home, podium), the coin burst,
// the way into the gold mode and the black cover (its panels have headers of their own).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

// The shared UI kit (element, panel, label, button, colours, anchors) is the HUD's.
#include "content/SceneHelpers.h"

namespace tb::content::gold {

class GoldHudView;

struct GoldArt {
    std::shared_ptr<Texture> coin;    // a gold coin, in colour
    std::shared_ptr<Texture> gear;    // white
    std::shared_ptr<Texture> home;    // white
    std::shared_ptr<Texture> podium;  // white
    std::shared_ptr<Texture> rays;    // soft light rays, white
    std::shared_ptr<Mesh> coinMesh;   // a coin on its edge, facing -z, for the board
};
const GoldArt& goldArt();

// The main screen's way into the gold mode, on its HUD.
void buildGoldModeButton(World& world, GameObject& hud);
// Last, so it covers everything while a level is put on the board.
void buildGoldBlackScreen(World& world, GameObject& canvas, GoldHudView& hud);

// A celebration effect of the pass panel: each time it is shown, rays turn and grow behind the
// card and a ring of coins bursts out and fades.
class CoinBurst : public Component {
  public:
    Image* rays = nullptr;
    std::vector<Image*> coins;
    float seconds = 1.2f;

    void onShow() override;
};

}  // namespace tb::content::gold
