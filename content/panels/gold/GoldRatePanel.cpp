// The gold scene's rate prompt: rate the game or close; either goes on to the pass panel.
#include "content/panels/gold/GoldUi.h"
#include "goldflow/GameControl.h"

namespace tb::content::gold {

void buildGoldRatePanel(World& world, GameObject& canvas, GameControl& control) {
    auto& rate = fullScreen(world, "RateUI", &canvas);
    image(rate, kDim).blocksInput = true;
    auto& card = panel(world, "Card", &rate, kCentre, {0, 40}, {820, 620}, kPaper, 60);
    GameObject& c = card.gameObject();
    label(world, "Title", &c, kTop, {0, -110}, {760, 110}, "Enjoying the game?", 68, kInk, true);
    label(world, "Text", &c, kCentre, {0, 40}, {740, 140}, "A rating helps us a lot!", 48,
          Color(0.4f, 0.45f, 0.55f));
    control.RateBtn =
        &button(world, "RateBtn", &c, kBottom, {-170, 120}, {300, 130}, kGreen, "Rate", 56);
    control.CloseRateBtn = &button(world, "CloseRateBtn", &c, kBottom, {170, 120}, {300, 130},
                                   Color(0.6f, 0.63f, 0.7f), "Later", 56);
    control.CloseRateBtn->gameObject().addComponent<BackButton>();
    // The prompt goes as either button is tapped.
    GameObject* prompt = &rate;
    control.RateBtn->onClick.add([prompt] { prompt->hide(); });
    control.CloseRateBtn->onClick.add([prompt] { prompt->hide(); });
    rate.hide();
}

}  // namespace tb::content::gold
