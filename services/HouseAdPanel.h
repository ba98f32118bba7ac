// The house-ad panels as the house-ads manager drives them: a wide card (a 16:9 video) or a
// square one (a square video beside its texts), one shown at a time, and their taps.
#pragma once

#include <string>

#include "platform/event.h"

// The cards themselves, their videos, texts and layout, are content's
// (content/panels/ServicePanels.h).
class HouseAdPanel {
  public:
    enum class Card { Wide, Square };  // HPAD, SPAD

    virtual ~HouseAdPanel() = default;

    // That card with the slot's video, name and title shown, the other hidden.
    virtual void Show(Card card, const std::string& videoPath, const std::string& name,
                      const std::string& title) = 0;
    virtual void Hide(Card card) = 0;
    // Both hidden, the wide one first.
    virtual void HideAll() = 0;

    tb::Event<> wideTapped, squareTapped;
};

// The panels of a world that has none: shows nothing.
class NoHouseAdPanel final : public HouseAdPanel {
  public:
    void Show(Card, const std::string&, const std::string&, const std::string&) override {}
    void Hide(Card) override {}
    void HideAll() override {}
};
