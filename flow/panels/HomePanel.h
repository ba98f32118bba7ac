// The home screen's buttons and settings switches as both controllers (the main game's and the gold
// mode's) drive them: rate, share and skip in one place, the sound and vibration switches with
// their off marks, the update and more-games buttons, and the taps of all of them.
#pragma once

#include "platform/event.h"

// The panel itself, its widgets and their layout, is content's (content/panels/HomePanel.h); each
// scene lays out the widgets it has. A scene without one of them leaves it out: its calls do
// nothing and its tap never comes.
class HomePanel {
  public:
    enum class Which { Rate, Share, Skip };

    virtual ~HomePanel() = default;

    // ---- Rate, share and skip: one place, at most one shown ----
    virtual void Hide(Which which) = 0;
    virtual void HideAll() = 0;
    // That one button shown, the other two hidden.
    virtual void ShowOnly(Which which) = 0;
    virtual bool Shown(Which which) const = 0;

    // ---- The switches: each an "off" mark over its button ----
    // Each mark shown exactly when its setting is off.
    virtual void ShowOffMarks(bool hapticOn, bool soundOn) = 0;
    // A tap on a switch: the setting turns on when its mark showed it off, else off (without a
    // mark, the present value tells). The new state.
    virtual bool FlipHaptic(bool on) = 0;
    virtual bool FlipSound(bool on) = 0;
    // The switches themselves, where a settings button opens and closes them.
    virtual void ShowSwitches(bool shown) = 0;
    virtual bool SwitchesShown() const = 0;

    // ---- The update and more-games buttons ----
    virtual void ShowStoreButtons(bool update, bool more) = 0;

    tb::Event<> rateTapped, shareTapped, skipTapped;
    tb::Event<> shakeTapped, soundTapped, settingsTapped;
    tb::Event<> rankTapped, updateTapped, moreTapped;
};

// The panel of a scene that has none: shows nothing, and a switch flips its value.
class NoHomePanel final : public HomePanel {
  public:
    void Hide(Which) override {}
    void HideAll() override {}
    void ShowOnly(Which) override {}
    bool Shown(Which) const override { return false; }
    void ShowOffMarks(bool, bool) override {}
    bool FlipHaptic(bool on) override { return !on; }
    bool FlipSound(bool on) override { return !on; }
    void ShowSwitches(bool) override {}
    bool SwitchesShown() const override { return false; }
    void ShowStoreButtons(bool, bool) override {}
};
