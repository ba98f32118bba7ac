// The rate panel's layout.
#include "content/panels/RatePanel.h"

#include <string>

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"

namespace tb::content {

// No widget pointers are kept, because nothing on this panel changes after it is built.
RatePanelView& RatePanelView::build(World& world, GameObject& canvas) {
    auto& root = fullScreen(world, "RateUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& view = root.addComponent<RatePanelView>();
    auto& card = panel(world, "Card", &root, kCentre, {0, 40}, {880, 820}, kCard, 60).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {940, 160}, kGreen, 80);
    caption(world, ribbon.gameObject(), "Enjoying Tipbox?", 70);

    // Taking 2 from k centres the row: the stars sit at x = -280, -140, 0, 140 and 280, under the
    // names Star1 to Star5.
    for (int k = 0; k < 5; ++k)
        picture(world, "Star" + std::to_string(k + 1), &card, kTop,
                {(static_cast<float>(k) - 2.0f) * 140.0f, -240}, {120, 120}, art().starIcon, kGold);
    label(world, "Line1", &card, kCentre, {0, 50}, {800, 70}, "A quick rating helps us", 48, kInk,
          true);
    label(world, "Line2", &card, kCentre, {0, -20}, {800, 70}, "make more levels for you.", 48,
          kInk, true);

    Button& rate =
        button(world, "RateBtn", &card, kBottom, {0, 240}, {560, 140}, kGreen, "Rate now", 62);
    // Neither tap hides the panel here. Both are passed on as the panel's own events, and closing
    // it is left to a call to Hide.
    rate.onClick.add([&view] { view.rateTapped.invoke(); }, &view);
    Button& later =
        button(world, "CloseRateBtn", &card, kBottom, {0, 90}, {360, 100}, kGrey, "Later", 48);
    later.gameObject().addComponent<BackButton>();
    later.onClick.add([&view] { view.laterTapped.invoke(); }, &view);
    root.hide();
    return view;
}

}  // namespace tb::content
