// The skin panel as the controller drives it: its boxes' places, locks and selection mark, the
// unlock button, and its taps.
#pragma once

#include "core/TypeId.h"
#include "platform/event.h"

// Built by content (content/panels/SkinPanel.h); the controller reaches none of its widgets.
class SkinPanel {
  public:
    virtual ~SkinPanel() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The boxes' places, in TypesID order, and the box data of each (its type, owned or not).
    virtual int BoxCount() const = 0;
    virtual TypeId* Box(int i) const = 0;
    virtual void SetLocked(int i, bool locked) = 0;
    // The selection mark onto that box.
    virtual void Mark(int i) = 0;
    virtual void HideUnlockButton() = 0;

    tb::Event<int> boxTapped;  // the place of the box tapped
    tb::Event<> unlockTapped;  // the random unlock by video
    tb::Event<> quitTapped;    // "Done"
};

// The panel of a scene that has none: no boxes, shows nothing.
class NoSkinPanel final : public SkinPanel {
  public:
    void Show() override {}
    void Hide() override {}
    int BoxCount() const override { return 0; }
    TypeId* Box(int) const override { return nullptr; }
    void SetLocked(int, bool) override {}
    void Mark(int) override {}
    void HideUnlockButton() override {}
};
