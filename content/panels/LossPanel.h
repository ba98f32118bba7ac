// The loss panel of a challenge whose time ran out: replay, or skip the level by video.
#pragma once

#include "flow/panels/LossPanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the panel's own object, "ChallengeLossUI"; it builds the widgets below it and keeps them.
class LossPanelView final : public Component, public LossPanel {
  public:
    // The panel on the canvas, hidden.
    static LossPanelView& build(World& world, GameObject& canvas);

    void Show() override;
    void ShowSkip() override;
    void Hide() override;

  private:
    Button* skip_ = nullptr;
};

}  // namespace tb::content
