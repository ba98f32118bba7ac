// The pass panel: "Level complete!", the stars won, and the next-level button.
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "flow/Game.h"

namespace tb::content {

void buildPassPanel(World& world, GameObject& canvas, Game& game) {
    auto& pass = fullScreen(world, "PassLevelUI", &canvas);
    image(pass, kDim).blocksInput = true;

    auto& card = panel(world, "Card", &pass, kCentre, {0, 40}, {880, 980}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {960, 170}, kGreen, 85);
    caption(world, ribbon.gameObject(), "Level complete!", 80);

    // The reward: a big star in its light, and the number of stars won.
    picture(world, "Light", &card, kCentre, {0, 120}, {700, 700}, panelArt().rays,
            Color(1.0f, 0.85f, 0.3f, 0.35f))
        .gameObject()
        .addComponent<TurnWhileShown>();
    picture(world, "RewardStar", &card, kCentre, {-120, 110}, {240, 240}, art().starIcon, kGold);
    game.RewardCountText = &label(world, "RewardCountText", &card, kCentre, {110, 110}, {300, 200},
                                  "10", 150, kDeepGold, true);
    label(world, "RewardCaption", &card, kCentre, {0, -70}, {760, 80}, "stars collected", 52, kInk,
          true);

    game.NextLevelBtn = &button(world, "NextLevelBtn", &card, kBottom, {0, 170}, {600, 170}, kGreen,
                                "Next level  >", 66);
    game.PassLevelUI = &pass;
    pass.hide();
}

}  // namespace tb::content
