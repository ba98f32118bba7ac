// The gold scene's rate prompt: rate the game or close; either goes on to the pass panel.
#include "content/panels/gold/GoldRatePanel.h"

#include "content/panels/gold/GoldUi.h"

namespace tb::content::gold {

GoldRatePanelView& GoldRatePanelView::build(World& world, GameObject& canvas) {
    auto& rate = fullScreen(world, "RateUI", &canvas);
    image(rate, kDim).blocksInput = true;
    auto& view = rate.addComponent<GoldRatePanelView>();
    auto& card = panel(world, "Card", &rate, kCentre, {0, 40}, {820, 620}, kPaper, 60);
    GameObject& c = card.gameObject();
    label(world, "Title", &c, kTop, {0, -110}, {760, 110}, "Enjoying the game?", 68, kInk, true);
    label(world, "Text", &c, kCentre, {0, 40}, {740, 140}, "A rating helps us a lot!", 48,
          Color(0.4f, 0.45f, 0.55f));
    Button& rateBtn =
        button(world, "RateBtn", &c, kBottom, {-170, 120}, {300, 130}, kGreen, "Rate", 56);
    Button& later = button(world, "CloseRateBtn", &c, kBottom, {170, 120}, {300, 130},
                           Color(0.6f, 0.63f, 0.7f), "Later", 56);
    later.gameObject().addComponent<BackButton>();
    // The prompt goes as either button is tapped, and then the tap is told.
    rateBtn.onClick.add(
        [&view] {
            view.gameObject().hide();
            view.rateTapped.invoke();
        },
        &view);
    later.onClick.add(
        [&view] {
            view.gameObject().hide();
            view.laterTapped.invoke();
        },
        &view);
    rate.hide();
    return view;
}

}  // namespace tb::content::gold
