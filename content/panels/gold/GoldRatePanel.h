// The gold scene's rate prompt: rate the game or close; either goes on to the pass panel.
#pragma once

#include "goldflow/panels/GoldRatePanel.h"
#include "platform/scene.h"

namespace tb::content::gold {

// On the prompt's own object, "RateUI", hidden; it goes as either of its buttons is tapped.
class GoldRatePanelView final : public Component, public GoldRatePanel {
  public:
    static GoldRatePanelView& build(World& world, GameObject& canvas);
};

}  // namespace tb::content::gold
