// The desktop front end: an SDL2 window running a World with the GL renderer, input and pacing.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tb {

class World;

struct DesktopOptions {
    int width = 540;  // window size in screen coordinates (portrait by default)
    int height = 960;
    bool gles = false;  // a GLES 3.0 context instead of GL 3.3 core
    bool fullscreen = false;
    std::string title = "Tipbox";
    // Multisampling: -1 lets the renderer decide (none offscreen, where it only costs time, and
    // none on a software rasteriser; 4 on a GPU); 0 or more is the player's choice. Contexts
    // without it are accepted.
    int msaaSamples = -1;

    // Moves ("RRDL": R, L, U, D; spaces and commas separate) fed one at a time as swipes,
    // each as soon as takesInput() says the game takes input (no predicate: every frame the
    // previous swipe has been read). movesAsKeys sends them as arrow-key presses instead, so
    // they travel the keyboard path a player uses.
    std::string moves;
    bool movesAsKeys = false;
    std::function<bool()> takesInput;

    // > 0: run this many frames, then exit. Such runs step game time by exactly 1/60 s per
    // frame, so they are repeatable, and do not sleep when nobody can watch (offscreen).
    int frames = 0;
    // Writes the last frame as PNG there.
    std::string screenshotPath;

    // Called at the start of each frame, before its events are read (frame counts from 0);
    // tests push SDL events here to drive the real input path.
    std::function<void(std::uint64_t frame)> beforeFrame;

    // Called once after the window, the GL context and the renderer are made and before the
    // sound opens and the first frame: the caller finishes there what it began beside their
    // making (the scene). False ends the run as failed.
    std::function<bool()> beforeLoop;

    // Told the drawable size in pixels and the display's dots per inch when the window opens
    // and whenever they change (the device kit reports them to the game).
    std::function<void(int width, int height, float dpi)> onScreen;

    // Fonts for the renderer; empty: DejaVu Sans from the system.
    std::string fontPath;
    std::string boldFontPath;

    // When the program started, for the "first frame" log line (default: entry to runDesktop).
    std::chrono::steady_clock::time_point startTime{};
};

// What a run measured, for benchmarks and tests.
struct DesktopStats {
    double enterMs = -1;       // start to the entry of runDesktop (the world's build before it)
    double windowMs = -1;      // start to a window with a GL context
    double rendererMs = -1;    // start to the renderer ready (shaders, fonts)
    double firstFrameMs = -1;  // start to the first presented frame
    // Per presented frame: input, the world's frame, drawing and the swap (offscreen also GL
    // finishing the frame).
    std::vector<double> frameMs;
    int idleWaits = 0;  // times the loop slept waiting for an event or a wake
    int webWaits = 0;   // of those, times the world waited only on conditions while requests flew
    std::string glDescription;
    int laterPrograms = 0;  // the renderer's programs built after the first frame
    int mergedDraws = 0;    // the last frame's draws of still objects merged (Renderer::Stats)
    int drawCalls = 0;      // the last frame's draw calls
};

// Exit status of runDesktop.
constexpr int kDesktopOk = 0;
constexpr int kDesktopFailed = 1;     // no usable GL context, bad moves, screenshot not written
constexpr int kDesktopNoDisplay = 2;  // nothing to show a window on

// Runs the world in a window until it is closed (or `frames` have run). Failures (no display,
// no GL context, a screenshot not written) are error lines in the world's log, which the
// game's stderr sink shows. The world's audio and
// haptics, when they are the SDL ones (SdlAudio, SdlHaptics), are opened and driven here.
int runDesktop(World& world, const DesktopOptions& options, DesktopStats* stats = nullptr);

// Puts text on the system clipboard (while a desktop run has the video system up); false when
// it could not.
bool copyTextToClipboard(const std::string& text);

}  // namespace tb
