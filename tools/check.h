// The shipping check of a level text: sound, solvable, distinct levels and the early rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::levels {

struct LevelCheck {
    int number = 0;     // level number (line number in a tile list)
    std::string error;  // empty when the level is fine
    Analysis analysis;  // filled once the line has been read
};

struct CheckReport {
    LevelFormat format = LevelFormat::LevelText;
    std::vector<LevelCheck> levels;
    std::vector<std::string> problems;  // every failure, level ones included, in text order

    bool ok() const { return problems.empty(); }
};

// Level 1 takes right swipes only: it must be won by them alone.
bool wonByRightsAlone(const Board& board);
// Level 2 takes exactly these swipes.
inline constexpr std::string_view kLevel2Script = "RRDD";
// The special levels (every sixth) give 20 seconds or put stars on every tile.
inline constexpr int kSpecialLevelMaxMoves = 12;

CheckReport checkLevels(std::string_view text, LevelFormat format);

// The report as the command line prints it: a row per level, then a summary.
std::string describe(const CheckReport& report);

}  // namespace tb::levels
