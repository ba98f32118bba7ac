// The rate panel as the controller drives it: hidden, and its rate and later taps.
#pragma once

#include "platform/event.h"

// Built by content (content/panels/RatePanel.h); the game never shows it by itself.
class RatePanel {
  public:
    virtual ~RatePanel() = default;

    virtual void Hide() = 0;

    tb::Event<> rateTapped;   // "Rate now"
    tb::Event<> laterTapped;  // "Later"
};

// The panel of a scene that has none.
class NoRatePanel final : public RatePanel {
  public:
    void Hide() override {}
};
