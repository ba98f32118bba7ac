// Where the main game's HUD leaves the off marks of its sound and vibration switches, for the home
// panel that keeps them (content/panels/HomeButtons.cpp hands them over with the switches).
#pragma once

#include "platform/scene.h"

struct SettingsSwitches {
    tb::GameObject* ShakeLockObj = nullptr;  // off mark over the vibration button
    tb::GameObject* SoundLockObj = nullptr;  // off mark over the sound button
};
