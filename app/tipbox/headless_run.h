// The headless run mode: the real main scene without a window, scripted swipes, a trace.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/tipbox/script.h"

namespace tb {

class Host;

struct HeadlessOptions {
    std::optional<int> level;        // stored as "UIShowLevelCount" before the scene
    std::vector<ScriptStep> script;  // --moves and --script, in that order
    std::optional<int> frames;       // run exactly this many; none: until the block rests
    bool trace = false;              // JSON lines on `out`
    std::uint64_t seed = 1;
    std::string scene = "Main";  // the scene to start in ("Main" or "GoldScene")
    // Open the level editor on this level instead of the game (nothing is stored then).
    bool editor = false;
    std::string levelFile;  // the editor's level file; empty: the content's own
};

// 0 when the run went as asked; 1 when the script could not all be played (a script error,
// the block stopped taking input, or the frame cap was reached) or the scene has no block.
int runHeadless(Host& host, const HeadlessOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tb
