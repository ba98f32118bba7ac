// The more-games panel as its manager drives it: shown and hidden, and the taps on its nine slots
// and its close button.
#pragma once

#include "platform/event.h"

// The panel itself, its tiles and their layout, is content's (content/panels/ServicePanels.h).
class MoreGamesPanel {
  public:
    // The slots in the panel's order, each opening its app's store page.
    enum Slot { Ambrel, Brisko, Cadrel, Dunmo, Elvot, Fennic, Gorvin, Hestle, Iskar, kSlotCount };

    virtual ~MoreGamesPanel() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Shown() const = 0;

    tb::Event<int> slotTapped;  // a Slot
    tb::Event<> closeTapped;
};

// The panel of a world that has none: shows nothing.
class NoMoreGamesPanel final : public MoreGamesPanel {
  public:
    void Show() override {}
    void Hide() override {}
    bool Shown() const override { return false; }
};
