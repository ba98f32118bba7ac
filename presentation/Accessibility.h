// The player's accessibility settings as the game reads them: reduced motion, high contrast.
#pragma once

#include "platform/scene.h"
#include "platform/settings.h"

namespace tb::access {

// Settings keys (the user's settings file, --set key=value; the page sets reducedMotion from
// the system's prefers-reduced-motion unless the player chose). 1 is on, anything else off.
inline constexpr const char* kReducedMotionKey = "reducedMotion";
inline constexpr const char* kHighContrastKey = "highContrast";

// Less movement on screen: the surroundings stay put, coins and stars stop turning, the
// stars' flight to the counter is short, and the celebration bursts draw nothing. The rules'
// timings (rolls, the pass, the panels' delays, the challenge's clock) are the same either way.
inline bool reducedMotion(World& world) {
    return world.settings().getInt(kReducedMotionKey, 0) == 1;
}

inline bool highContrast(World& world) {
    return world.settings().getInt(kHighContrastKey, 0) == 1;
}

}  // namespace tb::access
