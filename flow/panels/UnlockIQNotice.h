// The notice that the IQ feature is open, as the controller drives it: shown, hidden, closed.
#pragma once

#include "platform/event.h"

// Built by content on the success panel's card (content/panels/UnlockIQNotice.h).
class UnlockIQNotice {
  public:
    virtual ~UnlockIQNotice() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;

    tb::Event<> closeTapped;  // "Great!"
};

// The notice of a scene that has none: shows nothing.
class NoUnlockIQNotice final : public UnlockIQNotice {
  public:
    void Show() override {}
    void Hide() override {}
};
