// The loss panel as the controller drives it: shown when a challenge's time runs out, its skip
// offered later, and its two taps.
#pragma once

#include "platform/event.h"

// Built by content (content/panels/LossPanel.h); the controller reaches none of its widgets.
class LossPanel {
  public:
    virtual ~LossPanel() = default;

    // The panel, without its skip.
    virtual void Show() = 0;
    // The skip by video, under Replay.
    virtual void ShowSkip() = 0;
    virtual void Hide() = 0;

    tb::Event<> replayTapped;
    tb::Event<> skipTapped;  // "Skip level" (by video)
};

// The panel of a scene that has none: shows nothing.
class NoLossPanel final : public LossPanel {
  public:
    void Show() override {}
    void ShowSkip() override {}
    void Hide() override {}
};
