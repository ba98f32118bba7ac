// The pass panel: "Level complete!", the stars won, and the next-level button.
#pragma once

#include "flow/panels/PassPanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the panel's own object, "PassLevelUI"; it builds the widgets below it and keeps them.
class PassPanelView final : public Component, public PassPanel {
  public:
    // The panel on the canvas, hidden.
    static PassPanelView& build(World& world, GameObject& canvas);

    void Show(int stars) override;
    void HideNextButton() override;
    void Hide() override;

    // The reward's star, where the won stars fly from.
    Transform& rewardStar() const { return *rewardStar_; }

  private:
    Transform* rewardStar_ = nullptr;
    Text* rewardCount_ = nullptr;
    Button* next_ = nullptr;
};

}  // namespace tb::content
