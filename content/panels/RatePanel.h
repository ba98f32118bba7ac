// The rate panel: five stars, a line asking for a review, and the rate and later buttons.
#pragma once

#include "flow/panels/RatePanel.h"
#include "platform/scene.h"

namespace tb::content {

// On the panel's own object, "RateUI"; it builds the widgets below it.
class RatePanelView final : public Component, public RatePanel {
  public:
    // The panel on the canvas, hidden.
    static RatePanelView& build(World& world, GameObject& canvas);

    void Hide() override { gameObject().hide(); }
};

}  // namespace tb::content
