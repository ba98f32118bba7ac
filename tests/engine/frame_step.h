// The engine suites' frame step: one frame at 60 Hz.
#pragma once

namespace tb {
inline constexpr double kFrame = 1.0 / 60;
}  // namespace tb
