// Breadth-first search over at most 3 x 54 resting states, on fixed arrays.
#include "tools/solver.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tb::levels {

namespace {

constexpr int kStates = 3 * kCells;

int stateIndex(const BlockState& s) {
    return static_cast<int>(s.orientation) * kCells + cellIndex(s.row, s.column);
}

BlockState stateAt(int index) {
    const int cell = index % kCells;
    return {static_cast<Orientation>(index / kCells), rowOf(cell), columnOf(cell)};
}

// The whole search: every reachable state, its distance and the move that reached it first.
struct Search {
    std::array<std::int16_t, kStates> distance;
    std::array<std::int16_t, kStates> parent;
    std::array<char, kStates> via;
    std::array<std::int16_t, kStates> order;  // states in the order they were reached
    int reached = 0;
    int goal = -1;  // the state standing on the hole, once reached
    int falls = 0;
    int refusals = 0;
};

void search(const Board& board, const BlockState& from, Search& s) {
    s.distance.fill(-1);
    s.reached = 0;
    s.goal = -1;
    s.falls = 0;
    s.refusals = 0;
    // A start that is itself off its support or on the hole is not a position to play from.
    if (!onGrid(from.row, from.column)) return;
    const int first = stateIndex(from);
    s.distance[first] = 0;
    s.parent[first] = -1;
    s.via[first] = 0;
    s.order[s.reached++] = static_cast<std::int16_t>(first);
    for (int head = 0; head < s.reached; ++head) {
        const int at = s.order[head];
        if (at == s.goal) continue;  // the pass ends the level
        const BlockState here = stateAt(at);
        for (Move m : kMoves) {
            const Step step = applyMove(board, here, m);
            if (step.outcome == Outcome::Fell) {
                ++s.falls;
                continue;
            }
            if (step.outcome == Outcome::Refused) {
                ++s.refusals;
                continue;
            }
            const int next = stateIndex(step.state);
            if (s.distance[next] >= 0) continue;
            s.distance[next] = static_cast<std::int16_t>(s.distance[at] + 1);
            s.parent[next] = static_cast<std::int16_t>(at);
            s.via[next] = letterOf(m);
            s.order[s.reached++] = static_cast<std::int16_t>(next);
            if (step.outcome == Outcome::Passed) s.goal = next;
        }
    }
}

Solution toSolution(const Search& s) {
    Solution out;
    out.states = s.reached;
    out.falls = s.falls;
    out.refusals = s.refusals;
    if (s.goal < 0) return out;
    out.solvable = true;
    for (int at = s.goal; s.parent[at] >= 0; at = s.parent[at]) out.moves.push_back(s.via[at]);
    std::reverse(out.moves.begin(), out.moves.end());
    out.length = static_cast<int>(out.moves.size());
    return out;
}

bool playable(const Board& board) {
    return boardProblem(board).empty();
}

}  // namespace

Solution solveFrom(const Board& board, const BlockState& from) {
    if (!playable(board)) return {};
    Search s;
    search(board, from, s);
    return toSolution(s);
}

Solution solve(const Board& board) {
    if (!playable(board)) return {};
    return solveFrom(board, startState(board));
}

std::optional<Move> hint(const Board& board, const BlockState& from) {
    const Solution solution = solveFrom(board, from);
    if (!solution.solvable || solution.moves.empty()) return std::nullopt;
    return moveFromLetter(solution.moves.front());
}

Analysis analyse(const Board& board) {
    Analysis a;
    a.tiles = board.tileCount();
    if (!playable(board)) return a;
    Search s;
    search(board, startState(board), s);
    a.solution = toSolution(s);
    if (!a.solution.solvable) return a;

    // Paths are counted over the layers of the search: a move that reaches a state one layer
    // further carries all the ways into its origin.
    std::array<int, kStates> ways{};
    ways[s.order[0]] = 1;
    for (int i = 0; i < s.reached; ++i) {
        const int at = s.order[i];
        if (at == s.goal || ways[at] == 0) continue;
        for (Move m : kMoves) {
            const Step step = applyMove(board, stateAt(at), m);
            if (step.outcome == Outcome::Fell || step.outcome == Outcome::Refused) continue;
            const int next = stateIndex(step.state);
            if (s.distance[next] == s.distance[at] + 1)
                ways[next] = std::min(Analysis::kPathCap, ways[next] + ways[at]);
        }
    }
    a.optimalPaths = ways[s.goal];

    BlockState here = startState(board);
    for (char letter : a.solution.moves) {
        for (Move m : kMoves) {
            const Outcome o = applyMove(board, here, m).outcome;
            if (o == Outcome::Fell || o == Outcome::Refused) ++a.trapsNearPath;
        }
        here = applyMove(board, here, *moveFromLetter(letter)).state;
    }

    Board open = board;
    for (int c = 0; c < kCells; ++c) open.tiles[static_cast<std::size_t>(c)] = c != board.hole;
    a.directLength = solve(open).length;

    // Length leads; a large search, traps beside the way and a forced detour add to it, and
    // many equally short ways make a board easier to stumble through.
    // Whole numbers only, so that the order is the same on every compiler and library.
    const int detour = a.directLength >= 0 ? a.solution.length - a.directLength : 0;
    int pathBits = 0;
    for (int p = a.optimalPaths; p > 1; p >>= 1) ++pathBits;
    a.difficulty = 100 * a.solution.length + 4 * a.solution.states + 25 * a.trapsNearPath +
                   50 * detour - 75 * pathBits;
    return a;
}

std::array<bool, kCells> cellsInReach(const Board& board) {
    std::array<bool, kCells> cells{};
    if (!playable(board)) return cells;
    Search s;
    search(board, startState(board), s);
    for (int i = 0; i < s.reached; ++i) {
        const BlockState b = stateAt(s.order[i]);
        cells[static_cast<std::size_t>(cellIndex(b.row, b.column))] = true;
        if (b.orientation == Orientation::LieLeftRight)
            cells[static_cast<std::size_t>(cellIndex(b.row, b.column + 1))] = true;
        if (b.orientation == Orientation::LieUpDown)
            cells[static_cast<std::size_t>(cellIndex(b.row + 1, b.column))] = true;
    }
    if (board.hole >= 0) cells[static_cast<std::size_t>(board.hole)] = false;
    return cells;
}

}  // namespace tb::levels
