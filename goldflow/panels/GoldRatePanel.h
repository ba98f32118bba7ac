// The gold mode's rate prompt as its controller hears it: rate, or later.
#pragma once

#include "platform/event.h"

// The prompt itself is content's (content/panels/gold/GoldRatePanel.h); it goes by itself on
// either tap, and the controller never shows it.
class GoldRatePanel {
  public:
    virtual ~GoldRatePanel() = default;

    tb::Event<> rateTapped, laterTapped;
};

// The prompt of a scene that has none.
class NoGoldRatePanel final : public GoldRatePanel {};
