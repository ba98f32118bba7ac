// The solver on boards whose answers are known, and against a brute-force search.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tools/board_pictures.h"
#include "tools/solver.h"

namespace tb::levels {
namespace {

using testing::picture;

// The straight way right is refused (one tile of the two), so the block goes down, rolls
// along the lower rows lying and stands up into the hole.
const Board kRefusalDetour = picture({"", "", "", "", "S#.H..", "####..", "####.."});
// The straight way right rolls onto two empty cells and falls; the way round is over the top.
const Board kFallTrap = picture({"", ".####.", ".####.", ".S..H."});
// Two tiles lead nowhere near the hole.
const Board kUnsolvable = picture({"", "", "", "", "S##...", "", "....H."});

struct KnownAnswer {
    const char* name;
    Board board;
    std::string moves;
};

// Cases print by name in test output.
void PrintTo(const KnownAnswer& c, std::ostream* os) {
    *os << c.name;
}

class KnownBoards : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(KnownBoards, SolverFindsTheOneOptimalWay) {
    const KnownAnswer& k = GetParam();
    const Solution s = solve(k.board);
    ASSERT_TRUE(s.solvable);
    EXPECT_EQ(s.moves, k.moves);
    EXPECT_EQ(s.length, static_cast<int>(k.moves.size()));
    EXPECT_EQ(analyse(k.board).optimalPaths, 1);
    const ReplayResult r = replay(k.board, s.moves);
    EXPECT_EQ(r.end, ReplayEnd::Passed);
    EXPECT_EQ(r.played, s.length);
}

INSTANTIATE_TEST_SUITE_P(
    Solver, KnownBoards,
    ::testing::Values(
        KnownAnswer{"FirstLevel", picture({"", "", "", "######", "S##H##", "######"}), "RR"},
        KnownAnswer{"RefusedMoveForcesDetour", kRefusalDetour, "DRRRU"},
        KnownAnswer{"FallIsNotTaken", kFallTrap, "URRRD"},
        KnownAnswer{"ScriptedLevel", picture({"", "", ".S###.", "....#.", "....#.", "....H."}),
                    "RRDD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Solver, TheTrapsReallyAreTraps) {
    EXPECT_EQ(applyMove(kRefusalDetour, startState(kRefusalDetour), Move::Right).outcome,
              Outcome::Refused);
    const ReplayResult r = replay(kFallTrap, "RR");
    EXPECT_EQ(r.end, ReplayEnd::Fell);
    EXPECT_EQ(r.played, 1);
}

TEST(Solver, UnsolvableBoardCountsWhatItExplored) {
    const Solution s = solve(kUnsolvable);
    EXPECT_FALSE(s.solvable);
    EXPECT_EQ(s.moves, "");
    EXPECT_EQ(s.length, -1);
    // Standing on the start and lying on the two tiles; every other move drops the block.
    EXPECT_EQ(s.states, 2);
    EXPECT_EQ(s.falls, 6);
    EXPECT_EQ(s.refusals, 0);
}

TEST(Solver, BoardsThatCannotBePlayedAreNotSolved) {
    Board b = kRefusalDetour;
    b.hole = -1;
    EXPECT_FALSE(solve(b).solvable);
    b = kRefusalDetour;
    b.tiles[static_cast<std::size_t>(b.start)] = false;
    EXPECT_FALSE(solve(b).solvable);
}

TEST(Solver, HintFollowsAnOptimalWayFromAnywhere) {
    BlockState at = startState(kRefusalDetour);
    std::string played;
    for (int i = 0; i < 10; ++i) {
        const auto m = hint(kRefusalDetour, at);
        ASSERT_TRUE(m.has_value());
        played.push_back(letterOf(*m));
        const Step step = applyMove(kRefusalDetour, at, *m);
        if (step.outcome == Outcome::Passed) break;
        ASSERT_EQ(step.outcome, Outcome::Rolled);
        at = step.state;
    }
    EXPECT_EQ(played, "DRRRU");
    EXPECT_FALSE(hint(kUnsolvable, startState(kUnsolvable)).has_value());
}

// Every move string up to a length, as an independent check of the search.
bool passesWithin(const Board& b, const BlockState& at, int depth) {
    if (depth == 0) return false;
    for (Move m : kMoves) {
        const Step step = applyMove(b, at, m);
        if (step.outcome == Outcome::Passed) return true;
        if (step.outcome == Outcome::Rolled && passesWithin(b, step.state, depth - 1)) return true;
    }
    return false;
}

TEST(Solver, AgreesWithBruteForceOnRandomBoards) {
    std::mt19937_64 rng(12345);
    int solved = 0;
    for (int round = 0; round < 400; ++round) {
        Board b;
        for (int r = 2; r < 7; ++r)
            for (int c = 0; c < kColumns; ++c)
                b.tiles[static_cast<std::size_t>(cellIndex(r, c))] = rng() % 100 < 65;
        b.start = cellIndex(2 + static_cast<int>(rng() % 5), static_cast<int>(rng() % 6));
        do {
            b.hole = cellIndex(2 + static_cast<int>(rng() % 5), static_cast<int>(rng() % 6));
        } while (b.hole == b.start);
        b.tiles[static_cast<std::size_t>(b.start)] = true;
        b.tiles[static_cast<std::size_t>(b.hole)] = false;

        const Solution s = solve(b);
        constexpr int kDepth = 7;
        if (!s.solvable || s.length > kDepth) {
            EXPECT_FALSE(passesWithin(b, startState(b), kDepth)) << "round " << round;
            continue;
        }
        ++solved;
        EXPECT_EQ(replay(b, s.moves).end, ReplayEnd::Passed) << "round " << round;
        EXPECT_EQ(replay(b, s.moves).played, s.length) << "round " << round;
        EXPECT_FALSE(passesWithin(b, startState(b), s.length - 1)) << "round " << round;
    }
    EXPECT_GT(solved, 40);  // the boards must exercise the solved path, not only the other
}

TEST(Solver, CellsInReachAreExactlyThoseTheBlockRestsOn) {
    const Board b = kUnsolvable;
    const auto cells = cellsInReach(b);
    for (int c = 0; c < kCells; ++c)
        EXPECT_EQ(cells[static_cast<std::size_t>(c)],
                  c == b.start || c == b.start + 1 || c == b.start + 2)
            << "cell " << c;
}

}  // namespace
}  // namespace tb::levels
