// The block's move rules on the lattice: landing tests, falls and the hole's support.
#include <gtest/gtest.h>

#include "tests/tools/board_pictures.h"
#include "tools/board.h"

namespace tb::levels {
namespace {

using testing::picture;

// Checks applyMove, replay and boardProblem on small boards drawn as text. A table of moves runs
// through one parameterised test, which makes a single move and compares the outcome and the
// resting place. The table rests on one rule: a landing on two cells rolls with both held up, is
// refused with one held up and falls with none. A landing on one cell rolls, falls or, on the
// hole, passes. The plain tests after it play strings of moves and damage boards on purpose.
constexpr Orientation kStand = Orientation::Stand;
constexpr Orientation kLieX = Orientation::LieLeftRight;
constexpr Orientation kLieZ = Orientation::LieUpDown;

// One row is one move on one board. In the positions, row and column name the upper or left cell
// of a lying block: {kLieX, 4, 2} covers columns 2 and 3 of row 4, and {kLieZ, 2, 1} covers rows 2
// and 3 of column 1.
struct MoveCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // and underscores, as GoogleTest demands.
    const char* name;
    Board board;
    // Set apart from the S in the picture, which here often serves as just another tile.
    // LyingZUpStandsUp draws S at row 5, but its block lies on rows 4 and 5 and starts from
    // {kLieZ, 4, 1}.
    BlockState from;
    Move move;
    Outcome outcome;
    // A refused row repeats its from position here, which pins down that a refusal leaves the
    // block where it was. Rows that fall leave it as {}, because it is not read for them.
    BlockState to;
};

// Cases print by name in test output.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class MoveRules : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MoveRules, GivesTheBlocksOutcome) {
    const MoveCase& c = GetParam();
    const Step step = applyMove(c.board, c.from, c.move);
    EXPECT_EQ(step.outcome, c.outcome);
    // After a fall there is no resting place to compare. The three fields are checked one by one,
    // so a failure shows which of them is off.
    if (c.outcome != Outcome::Fell) {
        EXPECT_EQ(step.state.orientation, c.to.orientation);
        EXPECT_EQ(step.state.row, c.to.row);
        EXPECT_EQ(step.state.column, c.to.column);
    }
}

// The block stands on (4, 1) unless a case says otherwise; the hole sits far away at (8, 5)
// unless the case is about the hole.
// clang-format off
const MoveCase kCases[] = {
    {"StandRightOntoTwoTiles", picture({"", "", "", "", ".S##..", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Right, Outcome::Rolled, {kLieX, 4, 2}},
    {"StandRightNearTileOnly", picture({"", "", "", "", ".S#...", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Right, Outcome::Refused, {kStand, 4, 1}},
    {"StandRightFarTileOnly", picture({"", "", "", "", ".S.#..", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Right, Outcome::Refused, {kStand, 4, 1}},
    {"StandRightOverNothingFalls", picture({"", "", "", "", ".S....", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Right, Outcome::Fell, {}},
    {"StandLeftWithFarCellOffTheGrid", picture({"", "", "", "", "#S....", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Left, Outcome::Refused, {kStand, 4, 1}},
    {"StandLeftOffTheGridFalls", picture({"", "", "", "", ".S....", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Left, Outcome::Fell, {}},
    {"StandUpIsTowardRowZero", picture({"", "", ".#....", ".#....", ".S....", "", "", "", ".....H"}), {kStand, 4, 1}, Move::Up, Outcome::Rolled, {kLieZ, 2, 1}},
    {"StandDownIsAwayFromRowZero", picture({"", "", "", "", ".S....", ".#....", ".#....", "", ".....H"}), {kStand, 4, 1}, Move::Down, Outcome::Rolled, {kLieZ, 5, 1}},
    {"StandDownNearTileOnly", picture({"", "", "", "", ".S....", ".#....", "", "", ".....H"}), {kStand, 4, 1}, Move::Down, Outcome::Refused, {kStand, 4, 1}},
    // The hole is empty space for a landing on two cells.
    {"StandRightTileThenHoleRefused", picture({"", "", "", "", ".S#H.."}), {kStand, 4, 1}, Move::Right, Outcome::Refused, {kStand, 4, 1}},
    {"StandRightHoleThenTileRefused", picture({"", "", "", "", ".SH#.."}), {kStand, 4, 1}, Move::Right, Outcome::Refused, {kStand, 4, 1}},
    {"StandRightHoleThenNothingFalls", picture({"", "", "", "", ".SH..."}), {kStand, 4, 1}, Move::Right, Outcome::Fell, {}},
    {"LieAcrossTileAndHoleRefused", picture({"", "", "", "S##...", ".#H...", "", "", "", ""}), {kLieX, 3, 1}, Move::Down, Outcome::Refused, {kLieX, 3, 1}},
    // Rolling along its length the block stands up: never refused, it may fall or pass.
    {"LyingXRightStandsUp", picture({"", "", "", "", "S###..", "", "", "", ".....H"}), {kLieX, 4, 1}, Move::Right, Outcome::Rolled, {kStand, 4, 3}},
    {"LyingXRightOverNothingFalls", picture({"", "", "", "", "S##...", "", "", "", ".....H"}), {kLieX, 4, 1}, Move::Right, Outcome::Fell, {}},
    {"LyingXLeftOffTheGridFalls", picture({"", "", "", "", "##S...", "", "", "", ".....H"}), {kLieX, 4, 0}, Move::Left, Outcome::Fell, {}},
    {"LyingXRightOntoTheHolePasses", picture({"", "", "", "", "S##H.."}), {kLieX, 4, 1}, Move::Right, Outcome::Passed, {kStand, 4, 3}},
    {"LyingZUpStandsUp", picture({"", "", "", ".#....", ".#....", ".S....", "", "", ".....H"}), {kLieZ, 4, 1}, Move::Up, Outcome::Rolled, {kStand, 3, 1}},
    {"LyingZDownOntoTheHolePasses", picture({"", "", "", "", ".S....", ".#....", ".H....", "", ""}), {kLieZ, 4, 1}, Move::Down, Outcome::Passed, {kStand, 6, 1}},
    {"LyingZUpOverNothingFalls", picture({"", "", "", "", ".#....", ".S....", "", "", ".....H"}), {kLieZ, 4, 1}, Move::Up, Outcome::Fell, {}},
    // Rolling across its length the block stays lying and lands on two cells.
    {"LyingZRightOntoTwoTiles", picture({"", "", "", "", ".##...", ".S#...", "", "", ".....H"}), {kLieZ, 4, 1}, Move::Right, Outcome::Rolled, {kLieZ, 4, 2}},
    {"LyingZRightOneTileRefused", picture({"", "", "", "", ".##...", ".S....", "", "", ".....H"}), {kLieZ, 4, 1}, Move::Right, Outcome::Refused, {kLieZ, 4, 1}},
    {"LyingZLeftOverNothingFalls", picture({"", "", "", "", ".#....", ".S....", "", "", ".....H"}), {kLieZ, 4, 1}, Move::Left, Outcome::Fell, {}},
    {"LyingXUpOntoTwoTiles", picture({"", "", "", ".##...", ".S#...", "", "", "", ".....H"}), {kLieX, 4, 1}, Move::Up, Outcome::Rolled, {kLieX, 3, 1}},
    {"LyingXDownOneTileRefused", picture({"", "", "", "", ".S#...", "..#...", "", "", ".....H"}), {kLieX, 4, 1}, Move::Down, Outcome::Refused, {kLieX, 4, 1}},
    {"LyingXDownOffTheGridFalls", picture({"H", "", "", "", "", "", "", "", ".S#..."}), {kLieX, 8, 1}, Move::Down, Outcome::Fell, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Lattice, MoveRules, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lattice, StandingOnTheHoleIsThePassAndLyingOverItIsNot) {
    // A lying block can never rest with one half over the hole, so the only way onto the
    // hole is to stand up on it.
    const Board b = picture({"", "", "", "", "S##H#."});
    // The first R lays the block on columns 1 and 2, the second stands it up on column 3, which is
    // the hole.
    EXPECT_EQ(replay(b, "RR").end, ReplayEnd::Passed);
    // The block is put on columns 4 and 5, and column 5 is empty, so no play could leave it there.
    // The move is judged by its landing alone: standing up on column 3 is a pass.
    EXPECT_EQ(applyMove(b, {kLieX, 4, 4}, Move::Left).outcome, Outcome::Passed);
    // From column 2 the block would lie on columns 3 and 4. The hole does not hold it up but the
    // tile at 4 does, so the move is refused.
    EXPECT_EQ(applyMove(b, {kStand, 4, 2}, Move::Right).outcome, Outcome::Refused);
}

TEST(Lattice, ReplayStopsAtTheFirstFallOrBadLetter) {
    const Board b = picture({"", "", "", "", "S##...", "", "", "", ".....H"});
    // The first R lies down on columns 1 and 2, the second stands up over the empty column 3. The
    // falling move counts as played, the L after it does not, which makes 2.
    ReplayResult r = replay(b, "RRL");
    EXPECT_EQ(r.end, ReplayEnd::Fell);
    EXPECT_EQ(r.played, 2);

    // A letter that is no move ends the replay without being counted, so only the R before it is
    // in played.
    r = replay(b, "RxL");
    EXPECT_EQ(r.end, ReplayEnd::BadLetter);
    EXPECT_EQ(r.played, 1);

    // Letters that run out without a pass or a fall give Unfinished, and the state then holds the
    // block's last position, orientation included.
    r = replay(b, "RL");  // back where it started
    EXPECT_EQ(r.end, ReplayEnd::Unfinished);
    EXPECT_EQ(r.state, startState(b));
}

TEST(Lattice, BoardProblemsAreNamed) {
    Board b = picture({"S#H"});
    // An empty string means the board has no problem. The steps below break one thing at a time,
    // and the texts are compared whole.
    EXPECT_EQ(boardProblem(b), "");
    b.tiles[static_cast<std::size_t>(b.hole)] = true;
    EXPECT_EQ(boardProblem(b), "a tile in the hole");
    b = picture({"S#H"});
    b.tiles[static_cast<std::size_t>(b.start)] = false;
    EXPECT_EQ(boardProblem(b), "no tile under the start");
    // The tile under the old start is still missing here, yet the answer has to be the missing
    // start: a start of -1 is no index into tiles.
    b.start = -1;
    EXPECT_EQ(boardProblem(b), "no start");
    b = picture({"S#."});
    EXPECT_EQ(boardProblem(b), "no hole");
}

}  // namespace
}  // namespace tb::levels
