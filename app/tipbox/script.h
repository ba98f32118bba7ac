// Scripted runs: "RR; tap NextLevelBtn; wait 2.5; RRDD" read into steps, and the runner that
// feeds them to a world frame by frame, in the headless run and in the window alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gestures.h"
#include "tools/board.h"

namespace tb {

class World;
class GameObject;
class Tracer;
}  // namespace tb
class PlayerControl;
namespace tb {

struct ScriptStep {
    enum class Kind { Moves, Tap, Wait, Tile, Key, Play, Daily };
    Kind kind = Kind::Moves;
    std::vector<SwipeDirection> moves;  // Moves
    std::string name;                   // Tap: the button's object name; Play: the code
    std::int64_t waitMicros = 0;        // Wait: game time
    int tile = 0;                       // Tile: 1..54 in the level line's order
    Key key = Key::Press;               // Key
    std::string text;                   // the step as written, for messages
};

struct ScriptParse {
    std::vector<ScriptStep> steps;
    std::string error;  // empty when the whole script was read
    explicit operator bool() const { return error.empty(); }
};

// Bounds that keep a script from outside finite.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxScriptSteps = 100000;
inline constexpr double kMaxWaitSeconds = 3600.0;
inline constexpr int kScriptTiles = tb::levels::kCells;

// Steps are separated by ';' or line feeds; blank steps are skipped. A step is a move string
// (R, L, U, D), "tap NAME", "wait SECONDS" (a decimal number, at most an hour) or "tile K"
// (1..54), "key NAME" (Up, Down, Left, Right, Enter, Space, Escape, Tab, ShiftTab: a key press
// as the keyboard makes it, one a frame), "hint", "undo", "restart", "map" (taps of the play
// aids' buttons), "play CODE" (a shared level's code) or "daily" (the daily card's "Play",
// once the server's date has come and the day's level is made). Untrusted text: a bad step gives an
// error naming it, never a crash.
ScriptParse parseScript(std::string_view text);

// What the runner needs to know of the block (the run's own rules for it).
struct ScriptHooks {
    std::function<bool()> takesInput;  // a swipe may be queued now
    std::function<bool()> busy;        // a roll, wobble, pass or fall is under way
};

// A roll, wobble, pass or fall of the block is under way (sequences or tweens on it).
bool blockBusy(const PlayerControl& pc);
// The block takes a swipe: at rest and the game lets touches through.
bool blockTakesInput(const PlayerControl& pc);

// Runs the steps in order. Call beforeFrame() before each world frame. A move step swipes
// one move at a time whenever the block takes input and ends when the block rests; a tap
// waits (up to kTapGraceSeconds of game time) for its button to be shown, then taps its
// centre; a wait lets game time pass.
class ScriptRunner {
  public:
    static constexpr double kTapGraceSeconds = 5.0;
    // Frames a move step may find the block at rest and refusing input before it gives up.
    static constexpr int kStallFrames = 600;

    ScriptRunner(World& world, std::vector<ScriptStep> steps, ScriptHooks hooks,
                 Tracer* tracer = nullptr);

    void beforeFrame();
    // Stalls end the run with an error only when asked (not in runs of a fixed length).
    void setGiveUpOnStall(bool giveUp) { giveUpOnStall_ = giveUp; }

    bool finished() const { return next_ >= steps_.size() || !error_.empty(); }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t movesTotal() const { return movesTotal_; }
    std::size_t movesSwiped() const { return movesSwiped_; }

  private:
    // True when the step is over and the next may start in the same frame.
    bool runStep(ScriptStep& step);
    bool tapNamed(const std::string& name, const ScriptStep& step, const std::string& missing);
    void pressKeyStep(const ScriptStep& step);
    bool playCode(const ScriptStep& step);
    bool playDaily(const ScriptStep& step);

    World& world_;
    std::vector<ScriptStep> steps_;
    ScriptHooks hooks_;
    Tracer* tracer_;
    std::size_t next_ = 0;
    bool entered_ = false;  // the current step has begun
    std::size_t moveIndex_ = 0;
    std::int64_t until_ = 0;
    int stalled_ = 0;
    bool giveUpOnStall_ = true;
    std::size_t movesTotal_ = 0, movesSwiped_ = 0;
    std::string error_;
};

// The shown button of that name under a canvas, or null.
GameObject* findShownButton(World& world, std::string_view name);

// Traces UI elements whose own shown flag changes (panels, buttons, tips, notices, marks),
// whoever added them: every element under a canvas is watched.
class UiWatch {
  public:
    UiWatch(World& world, Tracer& tracer) : world_(world), tracer_(tracer) {}
    // The first sight of an element takes its state; later calls report the changes.
    void observe();

  private:
    World& world_;
    Tracer& tracer_;
    std::unordered_map<std::uint64_t, bool> shown_;
};

}  // namespace tb
