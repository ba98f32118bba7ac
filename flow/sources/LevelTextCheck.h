// The check a level text from outside must pass before the game plays it: every line a sound
// level that our solver can win.
#pragma once

#include <string>
#include <string_view>

namespace LevelTextCheck {

struct Result {
    bool ok = false;
    int levels = 0;     // levels read when ok
    int badLine = 0;    // 1-based line of the first problem; 0 for a problem of the whole text
    std::string error;  // "line 7: 53 codes, not 54"

    explicit operator bool() const { return ok; }
};

// Each line: 54 codes of 0..3 with one start (2) and one hole (3), and a way from the start
// into the hole. The text ends with a line feed (a last line without one would never be
// loaded) and holds at least one level.
Result Check(std::string_view text);

}  // namespace LevelTextCheck
