// Pointer drags and keys to swipes and taps: the pure rules the desktop loop applies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gestures.h"

namespace tb {

// The drag length (window pixels) past which a drag is a swipe: 30 px when the canvas is
// 540 px wide, in proportion otherwise, never below 8 px.
float swipeThreshold(float canvasWidthPixels);

// The direction of a drag by (dx, dy) in window pixels (y grows downward): within 30 degrees
// of an axis it is that axis's direction, mostly diagonal drags are Other.
SwipeDirection classifyDrag(float dx, float dy);

// Parses a moves string; spaces and commas separate. On a bad character, false with the
// reason in `error` and `out` left empty.
bool parseMoves(std::string_view moves, std::vector<SwipeDirection>& out, std::string* error);

// What a window event tells of the player's presence.
enum class WindowChange { None, Hidden, Shown, FocusLost, FocusGained };

// The window minimised (or hidden) or without the input focus: the player is away, and game
// time, the challenge's clock and the sound stop until both are back.
struct WindowPresence {
    bool hidden = false;
    bool unfocused = false;
    bool away() const { return hidden || unfocused; }
    // True when away() changed.
    bool apply(WindowChange change);
};

}  // namespace tb
