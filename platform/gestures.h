// Swipes and taps: the input queue frontends and tests feed, and the gesture layer the game reads.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace tb {

enum class SwipeDirection : int { None = 0, Left = 1, Right = 2, Up = 3, Down = 4, Other = 5 };

// Moves are printable strings ("RRDD") that tests, solutions and input scripts share.
// A move letter (R, L, U, D, either case) as a swipe; nothing for any other character.
inline std::optional<SwipeDirection> swipeFromLetter(char c) {
    switch (c) {
        case 'R':
        case 'r':
            return SwipeDirection::Right;
        case 'L':
        case 'l':
            return SwipeDirection::Left;
        case 'U':
        case 'u':
            return SwipeDirection::Up;
        case 'D':
        case 'd':
            return SwipeDirection::Down;
        default:
            return std::nullopt;
    }
}
// A moves string, letters only; nothing when any character is not a move.
inline std::optional<std::vector<SwipeDirection>> parseMoves(std::string_view moves) {
    std::vector<SwipeDirection> out;
    for (char c : moves) {
        auto s = swipeFromLetter(c);
        if (!s) return std::nullopt;
        out.push_back(*s);
    }
    return out;
}

// The keys the game takes, whatever the device: arrows (and W A S D, a D-pad), a press
// (Enter, Space, a controller's A), back (Escape, a controller's B, a phone's back) and Tab
// forwards and backwards. On the board the arrows tip the block; while a panel that blocks
// input is shown, or after Tab on the board, they move the focus ring over the buttons.
enum class Key : int { Up, Down, Left, Right, Press, Back, Tab, BackTab };

// A key by the name a script writes ("Down", "Enter", "Space", "Escape", "Tab", "ShiftTab",
// either case); nothing for any other name.
std::optional<Key> keyFromName(std::string_view name);
// The key's own name ("Up", "Press", "Back", ...).
const char* keyName(Key key);

// Where the keys' focus stands. The ring is drawn only once a key has moved or pressed it and
// until a pointer taps, so a player of the mouse or the finger never sees it.
struct KeyFocus {
    std::uint64_t object = 0;  // the focused button's object id; 0: the first in order
    bool shown = false;        // the ring is drawn
    bool onBoard = false;      // Tab gave the arrows to the board's buttons instead of the block
};

// Fed by frontends (mouse, touch, keys) and tests. Delivered at the start of the next frame.
class Input {
  public:
    void swipe(SwipeDirection direction) { swipes_.push_back(direction); }
    // A tap at a canvas point (1080 x 1920, origin bottom left).
    void tap(Vec2 canvasPoint) { taps_.push_back(canvasPoint); }
    // A key press; keys go before the frame's taps and swipes, in order.
    void key(Key k) { keys_.push_back(k); }
    bool empty() const { return swipes_.empty() && taps_.empty() && keys_.empty(); }

    KeyFocus& focus() { return focus_; }
    const KeyFocus& focus() const { return focus_; }

  private:
    friend class World;
    std::deque<SwipeDirection> swipes_;
    std::deque<Vec2> taps_;
    std::deque<Key> keys_;
    KeyFocus focus_;
};

// What the game reads each physics step: the current swipe is reported for one physics step
// (the first after it arrived), then it is gone.
class Gestures {
  public:
    bool hasGesture() const { return current_ != SwipeDirection::None; }
    SwipeDirection swipeDirection() const { return current_; }

    // UI mode: whether the recogniser takes the UI's own elements into account when it
    // reports touches (a scene's compatibility switch; off by default).
    bool uiMode() const { return uiMode_; }
    void setUiMode(bool on) { uiMode_ = on; }

  private:
    friend class World;
    SwipeDirection current_ = SwipeDirection::None;
    bool uiMode_ = false;
};

}  // namespace tb
