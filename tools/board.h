// The board and the block's moves as a pure lattice model, for solver, generator and hints.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb::levels {

inline constexpr int kColumns = 6;
inline constexpr int kRows = 9;
inline constexpr int kCells = kColumns * kRows;

// Cell i is column i mod 6 and row i div 6; row 0 is the top of the screen.
constexpr int cellIndex(int row, int column) {
    return row * kColumns + column;
}
constexpr int rowOf(int cell) {
    return cell / kColumns;
}
constexpr int columnOf(int cell) {
    return cell % kColumns;
}
constexpr bool onGrid(int row, int column) {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns;
}

enum class Orientation : std::uint8_t { Stand, LieLeftRight, LieUpDown };

// Where the block rests. A lying block is named by its left cell (LieLeftRight) or its top
// cell (LieUpDown, the cell with the lower row number).
struct BlockState {
    Orientation orientation = Orientation::Stand;
    int row = 0;
    int column = 0;

    friend bool operator==(const BlockState&, const BlockState&) = default;
};

// Up is toward row 0, right toward higher columns.
enum class Move : char { Right = 'R', Left = 'L', Up = 'U', Down = 'D' };
inline constexpr std::array<Move, 4> kMoves{Move::Right, Move::Left, Move::Up, Move::Down};

constexpr char letterOf(Move move) {
    return static_cast<char>(move);
}
std::optional<Move> moveFromLetter(char letter);

enum class Outcome : std::uint8_t {
    Rolled,   // the block rests somewhere new
    Refused,  // the landing had ground under one half only; the block stays
    Fell,     // the block ended without support; the level restarts
    Passed,   // the block stands on the hole
};

struct Step {
    Outcome outcome = Outcome::Refused;
    BlockState state;  // where the block ends (for a fall, where it lost its support)
};

// A main-game board: the tiles that are shown, the block's start and the hole. The hole cell
// holds no tile; it carries a standing block only.
struct Board {
    std::array<bool, kCells> tiles{};
    int start = -1;
    int hole = -1;

    bool tile(int row, int column) const {
        return onGrid(row, column) && tiles[static_cast<std::size_t>(cellIndex(row, column))];
    }
    bool isHole(int row, int column) const {
        return onGrid(row, column) && cellIndex(row, column) == hole;
    }
    int tileCount() const;

    friend bool operator==(const Board&, const Board&) = default;
};

// Empty when the board can be played: start and hole on the grid and apart, a tile under
// the start, none in the hole.
std::string boardProblem(const Board& board);

BlockState startState(const Board& board);

// One move attempt by the block's rules: the two-cell landing test, then the support test.
Step applyMove(const Board& board, const BlockState& from, Move move);

enum class ReplayEnd : std::uint8_t { Passed, Fell, Unfinished, BadLetter };

struct ReplayResult {
    ReplayEnd end = ReplayEnd::Unfinished;
    int played = 0;  // letters taken, including the one that passed or fell
    BlockState state;
};

// Plays a move string from the start; stops at the pass, a fall or a letter that is no move.
ReplayResult replay(const Board& board, std::string_view moves);

}  // namespace tb::levels
