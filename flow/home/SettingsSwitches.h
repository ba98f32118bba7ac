// The sound and vibration switches, as both controllers (the main game's and the gold mode's) keep
// them.
#pragma once

#include "platform/scene.h"

// Each switch is a button with an "off" mark over it; the scene builds both (content/Hud.cpp,
// content/panels/gold/GoldHud.cpp) and hands over the marks. The switching is the same in
// both games; where the setting is stored differs and stays each controller's own: the main
// game writes it at once under its own key ("canHaptic", "volume"), the gold mode with the
// rest of its values in one write ("CanHaptic", "volume").
class SettingsSwitches {
  public:
    tb::GameObject* ShakeLockObj = nullptr;  // off mark over the vibration button
    tb::GameObject* SoundLockObj = nullptr;  // off mark over the sound button

    // Each mark shown exactly when its setting is off.
    void Show(bool hapticOn, bool soundOn) const;
    // A tap on a switch: the setting turns on when its mark showed it off, else off (without a
    // mark in the scene, the present value tells). The new state.
    bool FlipHaptic(bool on) const { return Flip(ShakeLockObj, on); }
    bool FlipSound(bool on) const { return Flip(SoundLockObj, on); }

  private:
    static bool Flip(tb::GameObject* offMark, bool on);
};
