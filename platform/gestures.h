// Swipes and taps: the input queue frontends and tests feed, and the gesture layer the game reads.
#pragma once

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

// Fed by frontends (mouse, touch, keys) and tests. Delivered at the start of the next frame.
class Input {
  public:
    void swipe(SwipeDirection direction) { swipes_.push_back(direction); }
    // A tap at a canvas point (1080 x 1920, origin bottom left).
    void tap(Vec2 canvasPoint) { taps_.push_back(canvasPoint); }
    bool empty() const { return swipes_.empty() && taps_.empty(); }

  private:
    friend class World;
    std::deque<SwipeDirection> swipes_;
    std::deque<Vec2> taps_;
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
