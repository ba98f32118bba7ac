// The pass panel: its layout, and what showing and hiding it does to its widgets.
#include "content/panels/PassPanel.h"

#include <string>

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"

namespace tb::content {

// Builds the panel bottom up, keeps pointers to the three parts used later, and leaves it hidden.
// PassEffectsView::build looks up "PassLevelUI" to learn where the stars fly from, so this has to
// run before it and the name has to stay.
PassPanelView& PassPanelView::build(World& world, GameObject& canvas) {
    auto& pass = fullScreen(world, "PassLevelUI", &canvas);
    image(pass, kDim).blocksInput = true;
    auto& view = pass.addComponent<PassPanelView>();

    auto& card = panel(world, "Card", &pass, kCentre, {0, 40}, {880, 980}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {960, 170}, kGreen, 85);
    caption(world, ribbon.gameObject(), "Level complete!", 80);

    // The reward: a big star in its light, and the number of stars won.
    picture(world, "Light", &card, kCentre, {0, 120}, {700, 700}, panelArt().rays,
            Color(1.0f, 0.85f, 0.3f, 0.35f))
        .gameObject()
        .addComponent<TurnWhileShown>();
    view.rewardStar_ = &picture(world, "RewardStar", &card, kCentre, {-120, 110}, {240, 240},
                                art().starIcon, kGold)
                            .transform();
    view.rewardCount_ = &label(world, "RewardCountText", &card, kCentre, {110, 110}, {300, 200},
                               "10", 150, kDeepGold, true);
    label(world, "RewardCaption", &card, kCentre, {0, -70}, {760, 80}, "stars collected", 52, kInk,
          true);

    view.next_ = &button(world, "NextLevelBtn", &card, kBottom, {0, 170}, {600, 170}, kGreen,
                         "Next level  >", 66);
    view.next_->onClick.add([&view] { view.nextTapped.invoke(); }, &view);
    pass.hide();
    return view;
}

// The count is written before the panel comes up. The next button is left as it was, since Hide
// has already put it back.
void PassPanelView::Show(int stars) {
    rewardCount_->text = std::to_string(stars);
    gameObject().show();
}

// Takes away the button alone; the card and the star count stay on view.
void PassPanelView::HideNextButton() {
    next_->gameObject().hide();
}

// Also undoes HideNextButton, so the next Show finds the button in place.
void PassPanelView::Hide() {
    gameObject().hide();
    next_->gameObject().show();
}

}  // namespace tb::content
