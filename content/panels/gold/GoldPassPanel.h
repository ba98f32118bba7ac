// The gold scene's pass panel: the gold offered for the level, the button that collects it, the
// two celebration effects behind the card and the coins that fly to the counter.
#pragma once

#include "goldflow/panels/GoldPassPanel.h"
#include "platform/coinfly.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content::gold {

// On the panel's own object, "PassLevelUI"; the coin flight is on "GoldCoinFly", over the panel.
class GoldPassPanelView final : public Component, public GoldPassPanel {
  public:
    // The panel on the canvas, hidden; its coins fly to `goldIcon`, whose counter comes over the
    // dimmed screen.
    static GoldPassPanelView& build(World& world, GameObject& canvas, Transform& goldIcon);

    void ShowReward(int gold) override;
    void Show() override;
    void Hide() override;
    void ShowFirstEffect() override;
    void ShowSecondEffect() override;
    void HideEffects() override;
    void ShowNextButton() override;
    void HideNextButton() override;
    void FlyCoins(int count) override;

  private:
    GameObject* fx1_ = nullptr;
    GameObject* fx2_ = nullptr;
    Text* reward_ = nullptr;
    Button* next_ = nullptr;
    CoinFly* coinFly_ = nullptr;
};

}  // namespace tb::content::gold
