// The block's move rules on the lattice: refusal, fall and pass as the real block decides them.
#include "tools/board.h"

namespace tb::levels {

// Works out where a roll takes the block and judges that landing against the tiles. replay turns
// each letter into a move and feeds applyMove the pose left by the step before, until the block
// passes or falls, a letter is no move, or the string runs out. applyMove gets its target from
// landing and, when that target lies, the second cell from otherCell. The board is only read and
// poses travel by value, so no state outlives a call.
std::optional<Move> moveFromLetter(char letter) {
    switch (letter) {
        case 'R':
            return Move::Right;
        case 'L':
            return Move::Left;
        case 'U':
            return Move::Up;
        case 'D':
            return Move::Down;
        default:
            return std::nullopt;
    }
}

int Board::tileCount() const {
    int n = 0;
    for (bool t : tiles) n += t ? 1 : 0;
    return n;
}

// The first problem found is returned. The range tests must come first, because the tile lookups
// below index the array directly.
std::string boardProblem(const Board& board) {
    if (board.start < 0 || board.start >= kCells) return "no start";
    if (board.hole < 0 || board.hole >= kCells) return "no hole";
    if (board.start == board.hole) return "the start is the hole";
    if (!board.tiles[static_cast<std::size_t>(board.start)]) return "no tile under the start";
    if (board.tiles[static_cast<std::size_t>(board.hole)]) return "a tile in the hole";
    return {};
}

// Does no check of its own: a board with start -1 would give row 0, column -1, so boardProblem
// belongs before it.
BlockState startState(const Board& board) {
    return {Orientation::Stand, rowOf(board.start), columnOf(board.start)};
}

namespace {

// The landing of a quarter turn before any test is made.
BlockState landing(const BlockState& s, Move m) {
    // The result may be off the grid, even negative; Board::tile and Board::isHole answer false
    // there.
    const int r = s.row;
    const int c = s.column;
    switch (s.orientation) {
        case Orientation::Stand:
            switch (m) {
                case Move::Right:
                    return {Orientation::LieLeftRight, r, c + 1};
                case Move::Left:
                    // Two columns, since a lying block is named by its left cell: from column 3 it
                    // comes to cover 1 and 2. Up works the same way with rows.
                    return {Orientation::LieLeftRight, r, c - 2};
                case Move::Up:
                    return {Orientation::LieUpDown, r - 2, c};
                case Move::Down:
                    return {Orientation::LieUpDown, r + 1, c};
            }
            break;
        case Orientation::LieLeftRight:
            switch (m) {
                case Move::Right:
                    // The block covers c and c + 1 and tips over its right end, so it stands on c
                    // + 2.
                    return {Orientation::Stand, r, c + 2};
                case Move::Left:
                    return {Orientation::Stand, r, c - 1};
                case Move::Up:
                    return {Orientation::LieLeftRight, r - 1, c};
                case Move::Down:
                    return {Orientation::LieLeftRight, r + 1, c};
            }
            break;
        case Orientation::LieUpDown:
            switch (m) {
                case Move::Right:
                    return {Orientation::LieUpDown, r, c + 1};
                case Move::Left:
                    return {Orientation::LieUpDown, r, c - 1};
                case Move::Up:
                    return {Orientation::Stand, r - 1, c};
                case Move::Down:
                    return {Orientation::Stand, r + 2, c};
            }
            break;
    }
    return s;
}

// The second cell of a lying block.
void otherCell(const BlockState& s, int& row, int& column) {
    row = s.row + (s.orientation == Orientation::LieUpDown ? 1 : 0);
    column = s.column + (s.orientation == Orientation::LieLeftRight ? 1 : 0);
}

}  // namespace

Step applyMove(const Board& board, const BlockState& from, Move move) {
    const BlockState to = landing(from, move);
    if (to.orientation == Orientation::Stand) {
        // A lying block standing up is never refused; the hole carries a standing block.
        if (board.isHole(to.row, to.column)) return {Outcome::Passed, to};
        // Tested after the hole, which holds no tile and would otherwise count as a fall.
        if (!board.tile(to.row, to.column)) return {Outcome::Fell, to};
        return {Outcome::Rolled, to};
    }
    int r2 = 0;
    int c2 = 0;
    otherCell(to, r2, c2);
    // Cells off the grid count as empty. A standing block rolled right from column 4 covers 5 and
    // 6 and is refused if 5 has a tile; from column 5 both cells are outside and it falls.
    const bool a = board.tile(to.row, to.column);
    const bool b = board.tile(r2, c2);
    // Every move that ends lying lands on two cells, and the block may not end half over
    // empty space. The hole is empty space here.
    if (a != b) return {Outcome::Refused, from};
    if (!a && !b) return {Outcome::Fell, to};
    return {Outcome::Rolled, to};
}

ReplayResult replay(const Board& board, std::string_view moves) {
    ReplayResult result;
    result.state = startState(board);
    for (char letter : moves) {
        const auto move = moveFromLetter(letter);
        if (!move) {
            // The bad letter is not counted in played, and the state stays as the last good move
            // left it.
            result.end = ReplayEnd::BadLetter;
            return result;
        }
        // Refused moves count too; they hand back the old pose and the replay goes on.
        ++result.played;
        const Step step = applyMove(board, result.state, *move);
        result.state = step.state;
        if (step.outcome == Outcome::Passed) {
            result.end = ReplayEnd::Passed;
            return result;
        }
        if (step.outcome == Outcome::Fell) {
            result.end = ReplayEnd::Fell;
            return result;
        }
    }
    result.end = ReplayEnd::Unfinished;
    return result;
}

}  // namespace tb::levels
