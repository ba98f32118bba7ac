// The home screen's rate, share and skip buttons, as both controllers (the main game's and the gold
// mode's) keep them.
#pragma once

#include "platform/event.h"
#include "platform/ui.h"

// The three share one place on the HUD and at most one shows. The scene builds them
// (content/panels/HomeButtons.cpp, content/panels/gold/GoldHud.cpp) and hands them over with
// Attach; their taps come out as the events below. What each controller does on a tap, and
// when it shows which, stays its own where the two games differ (see their home files).
class HomeButtons {
  public:
    enum class Which { Rate, Share, Skip };

    // The scene's buttons (any may be missing); their taps raise the events below.
    void Attach(tb::Button* rate, tb::Button* share, tb::Button* skip);

    void Hide(Which which) const;
    void HideAll() const;
    // That one button shown, the other two hidden.
    void ShowOnly(Which which) const;
    bool Shown(Which which) const;

    tb::Event<> rateTapped, shareTapped, skipTapped;

    tb::Button* HomeUIRateBtn = nullptr;
    tb::Button* HomeUIShareBtn = nullptr;
    tb::Button* HomeUISkipBtn = nullptr;

  private:
    tb::Button* Of(Which which) const;
};
