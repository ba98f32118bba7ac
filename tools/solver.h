// Breadth-first solver over the block's resting states: optimal moves, for tools and hints.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "tools/board.h"

namespace tb::levels {

struct Solution {
    bool solvable = false;
    std::string moves;  // an optimal move string, letters R L U D; empty when unsolvable
    int length = -1;    // moves.size(), or -1 when unsolvable
    int states = 0;     // resting states reachable from the start, the pass included
    int falls = 0;      // moves from those states that drop the block
    int refusals = 0;   // moves from those states that are refused
};

// Pure and allocation-light (a few hundred states at most), so a hint may call it per swipe.
Solution solve(const Board& board);
Solution solveFrom(const Board& board, const BlockState& from);

// The first move of an optimal way on from `from`; none when the hole cannot be reached.
std::optional<Move> hint(const Board& board, const BlockState& from);

// What the generator and the check table need beyond the solution.
struct Analysis {
    Solution solution;
    int optimalPaths = 0;   // distinct optimal move strings, capped at kPathCap
    int trapsNearPath = 0;  // falls and refusals offered by the states along the solution
    int directLength = -1;  // the optimal length with every other cell tiled (the easy way)
    int tiles = 0;
    int difficulty = 0;  // the generator's ordering key, in hundredths of a move

    static constexpr int kPathCap = 1000;
};

Analysis analyse(const Board& board);

// The cells under some resting state reachable from the start. Tiles elsewhere never carry
// the block; taking them away changes no solution (a refusal beside them becomes a fall).
std::array<bool, kCells> cellsInReach(const Board& board);

}  // namespace tb::levels
