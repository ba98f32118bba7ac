// navigator.vibrate, asked only after the player has touched the page (browsers refuse before).
#include "kits/web/vibrate_haptics.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, tb_vibrate, (int a, int b, int c, int n), {
    try {
        if (!navigator.vibrate) return;
        // A browser without userActivation skips this test and goes on to the call.
        if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
        // Drops the unused tail: a Selection pulse arrives as 8, 0, 0 with n = 1 and is played as
        // [8].
        navigator.vibrate([ a, b, c ].slice(0, n));
    } catch (e) {
    }
});
// clang-format on

}  // namespace

namespace tb {

// Returns how many entries of `out` it filled, 1 or 3; the rest are left untouched.
int VibrateHaptics::pattern(HapticKind kind, int out[3]) {
    switch (kind) {
        case HapticKind::Selection:
            out[0] = 8;
            return 1;
        case HapticKind::LightImpact:
            out[0] = 12;
            return 1;
        case HapticKind::MediumImpact:
            out[0] = 20;
            return 1;
        case HapticKind::HeavyImpact:
            out[0] = 35;
            return 1;
        case HapticKind::Warning:
            // Two 30 ms pulses with a 60 ms pause between them.
            out[0] = 30, out[1] = 60, out[2] = 30;
            return 3;
        case HapticKind::Success:
            out[0] = 15, out[1] = 50, out[2] = 25;
            return 3;
        case HapticKind::Failure:
            out[0] = 45, out[1] = 70, out[2] = 45;
            return 3;
    }
    // A value outside the listed kinds still gets a short pulse.
    out[0] = 10;
    return 1;
}

void VibrateHaptics::pulse(HapticKind kind) {
    // Zeroed because pattern() may fill only the first entry, yet all three are passed on.
    int p[3] = {0, 0, 0};
    int n = pattern(kind, p);
    tb_vibrate(p[0], p[1], p[2], n);
}

}  // namespace tb
