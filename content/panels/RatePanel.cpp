// The rate panel: five stars, a line asking for a review, and the rate and later buttons.
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/HomePanels.h"
#include "flow/Game.h"

namespace tb::content {

void buildRatePanel(World& world, GameObject& canvas, Game& game) {
    auto& root = fullScreen(world, "RateUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& card = panel(world, "Card", &root, kCentre, {0, 40}, {880, 820}, kCard, 60).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {940, 160}, kGreen, 80);
    caption(world, ribbon.gameObject(), "Enjoying Tipbox?", 70);

    for (int k = 0; k < 5; ++k)
        picture(world, "Star" + std::to_string(k + 1), &card, kTop,
                {(static_cast<float>(k) - 2.0f) * 140.0f, -240}, {120, 120}, art().starIcon, kGold);
    label(world, "Line1", &card, kCentre, {0, 50}, {800, 70}, "A quick rating helps us", 48, kInk,
          true);
    label(world, "Line2", &card, kCentre, {0, -20}, {800, 70}, "make more levels for you.", 48,
          kInk, true);

    game.RateBtn =
        &button(world, "RateBtn", &card, kBottom, {0, 240}, {560, 140}, kGreen, "Rate now", 62);
    game.CloseRateBtn =
        &button(world, "CloseRateBtn", &card, kBottom, {0, 90}, {360, 100}, kGrey, "Later", 48);
    game.CloseRateBtn->gameObject().addComponent<BackButton>();
    game.RateUI = &root;
    root.hide();
}

}  // namespace tb::content
