// Drag classification, the swipe threshold and move strings.
#include "frontends/desktop/input_mapping.h"

#include <algorithm>
#include <cmath>

namespace tb {

// Example: a 1080 px canvas gives 60 px. Below 144 px wide the floor of 8 takes over, since 30 *
// 144 / 540 is 8.
float swipeThreshold(float canvasWidthPixels) {
    return std::max(8.0f, 30.0f * canvasWidthPixels / 540.0f);
}

SwipeDirection classifyDrag(float dx, float dy) {
    float ax = std::fabs(dx), ay = std::fabs(dy);
    if (ax == 0 && ay == 0) return SwipeDirection::None;
    // Comparing against the tangent needs no division, so a drag with dx 0 works too. A drag of
    // (100, 50) is Right because 50 <= 57.7; (100, 70) fails both tests (70 > 57.7 and 100 > 40.4)
    // and is Other.
    const float tan30 = 0.57735027f;
    if (ay <= ax * tan30) return dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    if (ax <= ay * tan30) return dy > 0 ? SwipeDirection::Down : SwipeDirection::Up;
    return SwipeDirection::Other;
}

bool parseMoves(std::string_view moves, std::vector<SwipeDirection>& out, std::string* error) {
    out.clear();
    for (std::size_t i = 0; i < moves.size(); ++i) {
        char c = moves[i];
        if (c == ' ' || c == ',') continue;
        auto s = swipeFromLetter(c);
        if (!s) {
            out.clear();
            if (error) {
                // A control or non-ASCII byte is not echoed into the message. The position counts
                // from 1 and includes separators, so "R,X" reports position 3.
                bool printable = c >= 0x20 && c < 0x7F;
                *error = "moves: unknown move " +
                         (printable ? "'" + std::string(1, c) + "'" : std::string("byte")) +
                         " at position " + std::to_string(i + 1) + " (use R, L, U, D)";
            }
            return false;
        }
        out.push_back(*s);
    }
    return true;
}

// Losing focus while already hidden sets its flag but returns false, because the player was away
// before and still is.
bool WindowPresence::apply(WindowChange change) {
    const bool before = away();
    switch (change) {
        case WindowChange::Hidden:
            hidden = true;
            break;
        case WindowChange::Shown:
            hidden = false;
            break;
        case WindowChange::FocusLost:
            unfocused = true;
            break;
        case WindowChange::FocusGained:
            unfocused = false;
            break;
        case WindowChange::None:
            break;
    }
    return away() != before;
}

}  // namespace tb
