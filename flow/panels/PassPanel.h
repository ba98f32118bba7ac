// The pass panel as the controller drives it: shown with the stars won, hidden, and its tap.
#pragma once

#include "platform/event.h"

// The panel itself, its widgets and their layout, is content's (content/panels/PassPanel.h):
// the controller calls these and listens to nextTapped, and reaches none of its widgets.
class PassPanel {
  public:
    virtual ~PassPanel() = default;

    // The panel, with this many stars won on it.
    virtual void Show(int stars) = 0;
    // The next-level button goes at once on its tap; the panel stays while the stars fly.
    virtual void HideNextButton() = 0;
    // The panel goes, and its button is back for the next pass.
    virtual void Hide() = 0;

    // "Next level" tapped.
    tb::Event<> nextTapped;
};

// The panel of a scene that has none: shows nothing.
class NoPassPanel final : public PassPanel {
  public:
    void Show(int) override {}
    void HideNextButton() override {}
    void Hide() override {}
};
