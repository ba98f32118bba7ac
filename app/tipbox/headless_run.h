// The headless run mode: the real main scene without a window, scripted swipes, a trace.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/gestures.h"

namespace tb {

class Host;

struct HeadlessOptions {
    std::optional<int> level;           // stored as "UIShowLevelCount" before the scene
    std::vector<SwipeDirection> moves;  // fed one by one as the block takes input
    std::optional<int> frames;          // run exactly this many; none: until the block rests
    bool trace = false;                 // JSON lines on `out`
    std::uint64_t seed = 1;
    std::string scene = "Main";  // the scene to start in ("Main" or "GoldScene")
};

// 0 when the run went as asked; 1 when the moves could not all be played (the block stopped
// taking input, or the frame cap was reached) or the scene has no block.
int runHeadless(Host& host, const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tb
