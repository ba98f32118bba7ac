// The HUD as the controller drives it: the level and star counters, the first levels' tips, the
// six-level progress row and the special level's banner with its clock, the round buttons and
// the cover of a load; and the skin and IQ buttons' taps (the switches are the home panel's).
#pragma once

#include <string>

#include "platform/event.h"

// The widgets and their layout are content's (content/HudView.h); what shows when, and in what
// order, is the controller's.
class Hud {
  public:
    // The two features a button of the HUD introduces with a tip of its own.
    enum class Feature { Skin, IQ };

    virtual ~Hud() = default;

    // The cover over the board while a level is put on it, shown afresh so that its fade
    // starts again from black.
    virtual void CoverLoad() = 0;

    virtual void ShowLevelCaption(const std::string& caption) = 0;  // "Level 7"
    virtual void ShowStars(int count) = 0;
    virtual void PulseStars() = 0;                // the star counter's pulse, started over
    virtual void ShowLevelTotal(int levels) = 0;  // the editing aid's figure, hidden

    // The tips of the first levels: the first one (swipe right), the second one (swipe down)
    // in its place, and both away.
    virtual void ShowFirstTip() = 0;
    virtual void ShowSecondTip() = 0;
    virtual void HideTips() = 0;

    // The marks of the coming special level's kind, on the progress row and on the banner.
    virtual void ShowSpecialKind(bool reward) = 0;
    // The challenge's clock under its banner, armed at this many seconds; then its count.
    virtual void ArmClock(int seconds) = 0;
    virtual void ShowClock(int seconds) = 0;
    // An ordinary level: the progress row with this many of its six slots lit, no banner. A
    // special level: the banner instead of the row.
    virtual void ShowProgressRow(int lit) = 0;
    virtual void ShowSpecialBanner() = 0;

    // A feature's button and its tip.
    virtual void ShowFeatureButton(Feature feature, bool shown) = 0;
    virtual void ShowFeatureTip(Feature feature, bool shown) = 0;
    virtual bool FeatureTipShown(Feature feature) const = 0;

    // A bare board for recording, in two steps around the home buttons: first the round
    // buttons and the star counter, then the level caption and both rows.
    virtual void HideButtonsAndStars() = 0;
    virtual void HideLevelAndRows() = 0;

    tb::Event<> skinTapped;
    tb::Event<> iqTapped;
};

// The HUD of a scene that has none: shows nothing.
class NoHud final : public Hud {
  public:
    void CoverLoad() override {}
    void ShowLevelCaption(const std::string&) override {}
    void ShowStars(int) override {}
    void PulseStars() override {}
    void ShowLevelTotal(int) override {}
    void ShowFirstTip() override {}
    void ShowSecondTip() override {}
    void HideTips() override {}
    void ShowSpecialKind(bool) override {}
    void ArmClock(int) override {}
    void ShowClock(int) override {}
    void ShowProgressRow(int) override {}
    void ShowSpecialBanner() override {}
    void ShowFeatureButton(Feature, bool) override {}
    void ShowFeatureTip(Feature, bool) override {}
    bool FeatureTipShown(Feature) const override { return false; }
    void HideButtonsAndStars() override {}
    void HideLevelAndRows() override {}
};
