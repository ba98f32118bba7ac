// The windowed run mode: the real main scene in the desktop front end.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/tipbox/script.h"

namespace tb {

class Host;

struct WindowedOptions {
    std::optional<int> level;        // stored as "UIShowLevelCount" before the scene
    std::string moves;               // checked already: R, L, U, D; typed as arrow keys
    bool movesAsKeys = false;        // feed the moves as arrow-key presses
    std::vector<ScriptStep> script;  // played before each frame (swipes and taps)
    bool trace = false;              // the script's taps and the UI's changes on stdout
    bool editor = false;             // open the level editor instead of the game
    std::string levelFile;           // the editor's level file; empty: the content's own
    std::optional<int> frames;       // run this many frames of 1/60 s, then exit
    std::string screenshotPath;      // PNG of the last frame
    bool gles = false;
    bool fullscreen = false;
    int width = 540, height = 960;
    int msaa = -1;  // samples a pixel; -1: the "msaa" setting, else what the renderer affords
    std::uint64_t seed = 1;
    std::string scene = "Main";  // the scene to start in ("Main" or "GoldScene")
    std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
};

// The exit status of the desktop front end: 0, 1 (failed), 2 (no display).
int runWindowed(Host& host, const WindowedOptions& options);

}  // namespace tb
