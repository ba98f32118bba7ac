// Swipes and taps: the input queue frontends and tests feed, and the gesture layer the game reads.
#pragma once

#include <deque>

#include "platform/math.h"

namespace tb {

enum class SwipeDirection : int { None = 0, Left = 1, Right = 2, Up = 3, Down = 4, Other = 5 };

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

private:
    friend class World;
    SwipeDirection current_ = SwipeDirection::None;
};

}  // namespace tb
