// The loss panel of a challenge whose time ran out: replay, or skip the level by video.
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "flow/Game.h"

namespace tb::content {

// Builds the time-out panel as a dimmed full-screen layer holding a card, with a replay button
// above a skip button. It stores both buttons and the layer in Game's fields and attaches no click
// handlers. The layer and the skip button are hidden separately, so showing the panel offers
// replay alone until the skip button is shown too.
void buildLossPanel(World& world, GameObject& canvas, Game& game) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "ChallengeLossUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& card = panel(world, "Card", &root, kCentre, {0, 20}, {880, 1040}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {960, 170}, kRed, 85);
    caption(world, ribbon.gameObject(), "Time's up!", 84);

    auto& disc = panel(world, "ClockDisc", &card, kCentre, {0, 190}, {300, 300},
                       Color(1.0f, 0.9f, 0.9f), 150);
    picture(world, "Clock", &disc.gameObject(), kCentre, {0, 0}, {240, 240}, pa.clock, kRed);
    label(world, "Line1", &card, kCentre, {0, -20}, {800, 90}, "The challenge clock ran out.", 50,
          kInk, true);
    label(world, "Line2", &card, kCentre, {0, -90}, {800, 80}, "Try again: 20 seconds!", 46, kInk);

    game.ReplayBtn =
        &button(world, "ReplayBtn", &card, kBottom, {0, 270}, {560, 170}, kGreen, "Replay", 68);
    Button& skip =
        button(world, "VideoSkipBtn", &card, kBottom, {0, 95}, {560, 140}, kGold, "", 54);
    // The stock caption is empty and centred, so it gives way to one shifted right of the play
    // disc. Look it up before the new label is added, since both children are named "Caption".
    if (auto* cap = skip.gameObject().findChild("Caption")) cap->hide();
    auto& playDisc = panel(world, "PlayDisc", &skip.gameObject(), kLeft, {85, 0}, {100, 100},
                           Color::white(), 50);
    picture(world, "Play", &playDisc.gameObject(), kCentre, {5, 0}, {56, 56}, pa.play, kDeepGold);
    label(world, "Caption", &skip.gameObject(), kCentre, {50, 0}, {420, 130}, "Skip level", 54,
          Color::white(), true);
    game.VideoSkipBtn = &skip;
    skip.gameObject().hide();

    game.ChallengeLossUI = &root;
    root.hide();
}

}  // namespace tb::content
