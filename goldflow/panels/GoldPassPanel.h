// The gold mode's pass panel as its controller drives it: the gold offered, the two celebration
// effects, the coins flying to the counter, and the collect tap.
#pragma once

#include "platform/event.h"

// The panel itself, its widgets and their layout, is content's (content/panels/gold/
// GoldPassPanel.h): the controller calls these and listens to nextTapped.
class GoldPassPanel {
  public:
    virtual ~GoldPassPanel() = default;

    // The gold the level pays, on the panel.
    virtual void ShowReward(int gold) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The first celebration effect (rays and a ring of coins), the second (a wider ring).
    virtual void ShowFirstEffect() = 0;
    virtual void ShowSecondEffect() = 0;
    virtual void HideEffects() = 0;
    virtual void ShowNextButton() = 0;
    virtual void HideNextButton() = 0;
    // That many coins burst from the reward and fly to the gold counter.
    virtual void FlyCoins(int count) = 0;

    // "Collect" tapped.
    tb::Event<> nextTapped;
};

// The panel of a scene that has none: shows nothing.
class NoGoldPassPanel final : public GoldPassPanel {
  public:
    void ShowReward(int) override {}
    void Show() override {}
    void Hide() override {}
    void ShowFirstEffect() override {}
    void ShowSecondEffect() override {}
    void HideEffects() override {}
    void ShowNextButton() override {}
    void HideNextButton() override {}
    void FlyCoins(int) override {}
};
