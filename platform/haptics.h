// Haptic pulses: the kinds the game gives; frontends rumble, tests record.
#pragma once

namespace tb {

// Names the pulse kinds and the interface that plays them. Callers pass a kind to Haptics::pulse,
// which each implementation must define, and hapticName maps a kind to a fixed lower-case string.
enum class HapticKind {
    Selection,
    Warning,
    HeavyImpact,
    LightImpact,
    MediumImpact,
    Success,
    Failure
};

inline const char* hapticName(HapticKind k) {
    switch (k) {
        case HapticKind::Selection:
            return "selection";
        case HapticKind::Warning:
            return "warning";
        case HapticKind::HeavyImpact:
            return "heavy";
        case HapticKind::LightImpact:
            return "light";
        case HapticKind::MediumImpact:
            return "medium";
        case HapticKind::Success:
            return "success";
        case HapticKind::Failure:
            return "failure";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

class Haptics {
  public:
    virtual ~Haptics() = default;
    virtual void pulse(HapticKind kind) = 0;
};

}  // namespace tb
