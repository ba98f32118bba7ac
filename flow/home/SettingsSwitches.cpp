// The settings switches' marks.
#include "flow/home/SettingsSwitches.h"

// Keeps the off marks in step with the two settings.
void SettingsSwitches::Show(bool hapticOn, bool soundOn) const {
    if (ShakeLockObj) ShakeLockObj->setShown(!hapticOn);
    if (SoundLockObj) SoundLockObj->setShown(!soundOn);
}

bool SettingsSwitches::Flip(tb::GameObject* offMark, bool on) {
    // A present mark outranks the argument; the old off state is returned as the new setting.
    const bool off = offMark ? offMark->shown() : !on;
    if (offMark) offMark->setShown(!off);
    return off;
}
