// The loss panel: its layout, and what showing it does to its widgets.
#include "content/panels/LossPanel.h"

#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"

namespace tb::content {

// Builds the loss panel hidden and forwards its two buttons as replayTapped and skipTapped. Show
// opens it with the replay button alone; ShowSkip then adds the skip button, so it has to be
// called after Show, which hides that button again. The view keeps only the skip button's pointer,
// as nothing else changes once built.
LossPanelView& LossPanelView::build(World& world, GameObject& canvas) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "ChallengeLossUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& view = root.addComponent<LossPanelView>();
    auto& card = panel(world, "Card", &root, kCentre, {0, 20}, {880, 1040}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {960, 170}, kRed, 85);
    caption(world, ribbon.gameObject(), "Time's up!", 84);

    auto& disc = panel(world, "ClockDisc", &card, kCentre, {0, 190}, {300, 300},
                       Color(1.0f, 0.9f, 0.9f), 150);
    picture(world, "Clock", &disc.gameObject(), kCentre, {0, 0}, {240, 240}, pa.clock, kRed);
    label(world, "Line1", &card, kCentre, {0, -20}, {800, 90}, "The challenge clock ran out.", 50,
          kInk, true);
    label(world, "Line2", &card, kCentre, {0, -90}, {800, 80}, "Try again: 20 seconds!", 46, kInk);

    Button& replay =
        button(world, "ReplayBtn", &card, kBottom, {0, 270}, {560, 170}, kGreen, "Replay", 68);
    replay.onClick.add([&view] { view.replayTapped.invoke(); }, &view);
    Button& skip =
        button(world, "VideoSkipBtn", &card, kBottom, {0, 95}, {560, 140}, kGold, "", 54);
    // The button's own empty caption gives way to a second label, moved 50 to the right to leave
    // room for the play disc.
    if (auto* cap = skip.gameObject().findChild("Caption")) cap->hide();
    auto& playDisc = panel(world, "PlayDisc", &skip.gameObject(), kLeft, {85, 0}, {100, 100},
                           Color::white(), 50);
    picture(world, "Play", &playDisc.gameObject(), kCentre, {5, 0}, {56, 56}, pa.play, kDeepGold);
    label(world, "Caption", &skip.gameObject(), kCentre, {50, 0}, {420, 130}, "Skip level", 54,
          Color::white(), true);
    skip.onClick.add([&view] { view.skipTapped.invoke(); }, &view);
    view.skip_ = &skip;
    skip.gameObject().hide();

    root.hide();
    return view;
}

// Skip is hidden first, so an offer made for an earlier loss does not reappear with the next one.
void LossPanelView::Show() {
    skip_->gameObject().hide();
    gameObject().show();
}

void LossPanelView::ShowSkip() {
    skip_->gameObject().show();
}

void LossPanelView::Hide() {
    gameObject().hide();
}

}  // namespace tb::content
