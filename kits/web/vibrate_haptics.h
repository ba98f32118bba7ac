// Haptic pulses as navigator.vibrate patterns, where the browser has it (Android Chrome).
#pragma once

#include "platform/haptics.h"

namespace tb {

class VibrateHaptics : public Haptics {
  public:
    void pulse(HapticKind kind) override;
    // The vibration pattern (on, off, on ... in ms) a kind is played as.
    static int pattern(HapticKind kind, int out[3]);
};

}  // namespace tb
