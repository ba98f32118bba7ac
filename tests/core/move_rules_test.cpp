// The move rules: the eight two-cell landing tests and the moves that are never refused.
#include <gtest/gtest.h>

#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "tests/support/world_rig.h"

using namespace tb;
using State = PlayerControl::PlayerState;

namespace {
// A full board on level 3 (no scripted swipes); the tests then show only the cells they need.
std::string FullBoard() {
    // Nine rows of six cells, indexed row first, while the cases below write cells column first:
    // rows[4][2] is cell {2, 4}, where every case puts the block.
    std::vector<std::string> rows(9, "111111");
    rows[4][2] = '2';
    rows[0][0] = '3';
    // The same layout three times over, so the level number 3 that the tests ask for has a line
    // too.
    return TextOfLines({Line(rows), Line(rows), Line(rows)});
}

// One roll that lands on two cells. The same setup is checked through the state's own test and
// through the general CanTurn call, which has to pick by currentPlayState.
struct TwoCellCase {
    const char* name;
    State state;
    std::pair<int, int> block[2];  // the block's own cells (the second unused when standing)
    std::pair<int, int> a, b;      // the two landing cells
    bool (PlayerControl::*test)();
    bool (PlayerControl::*canTurn)();
};
}  // namespace

TEST(MoveRules, TwoCellLandingNeedsBothOrNeither) {
    WorldRig w(WorldRig::board(FullBoard(), 3));
    auto& pc = w.player();
    w.hole().hide();

    // Up lowers the second coordinate and down raises it. A lying block is placed by its lower
    // cell, so LieUpDown at {2, 4} also covers {2, 5}. Rolls along a lying block's length land on
    // one cell and are left to the next test.
    const TwoCellCase cases[] = {
        {"StandRight",
         State::Stand,
         {{2, 4}, {2, 4}},
         {3, 4},
         {4, 4},
         &PlayerControl::StandCanTurnRight,
         &PlayerControl::CanTurnRight},
        {"StandLeft",
         State::Stand,
         {{2, 4}, {2, 4}},
         {1, 4},
         {0, 4},
         &PlayerControl::StandCanTurnLeft,
         &PlayerControl::CanTurnLeft},
        {"StandUp",
         State::Stand,
         {{2, 4}, {2, 4}},
         {2, 3},
         {2, 2},
         &PlayerControl::StandCanTurnUp,
         &PlayerControl::CanTurnUp},
        {"StandDown",
         State::Stand,
         {{2, 4}, {2, 4}},
         {2, 5},
         {2, 6},
         &PlayerControl::StandCanTurnDown,
         &PlayerControl::CanTurnDown},
        {"LieUpDownRight",
         State::LieUpDown,
         {{2, 4}, {2, 5}},
         {3, 4},
         {3, 5},
         &PlayerControl::LieUpDownCanTurnRight,
         &PlayerControl::CanTurnRight},
        {"LieUpDownLeft",
         State::LieUpDown,
         {{2, 4}, {2, 5}},
         {1, 4},
         {1, 5},
         &PlayerControl::LieUpDownCanTurnLeft,
         &PlayerControl::CanTurnLeft},
        {"LieLeftRightUp",
         State::LieLeftRight,
         {{2, 4}, {3, 4}},
         {2, 3},
         {3, 3},
         &PlayerControl::LieLeftRightCanTurnUp,
         &PlayerControl::CanTurnUp},
        {"LieLeftRightDown",
         State::LieLeftRight,
         {{2, 4}, {3, 4}},
         {2, 5},
         {3, 5},
         &PlayerControl::LieLeftRightCanTurnDown,
         &PlayerControl::CanTurnDown},
    };
    for (const auto& c : cases) {
        // The two bits of combo give every mix of ground: 0 neither cell, 1 only a, 2 only b, 3
        // both.
        for (int combo = 0; combo < 4; ++combo) {
            const bool groundA = combo & 1, groundB = combo & 2;
            std::vector<std::pair<int, int>> cells{c.block[0], c.block[1]};
            if (groundA) cells.push_back(c.a);
            if (groundB) cells.push_back(c.b);
            ShowOnly(w, cells);
            PlaceBlock(w, static_cast<int>(c.state), c.block[0].first, c.block[0].second);
            // Equal means legal, so bare space under both halves is allowed too: combo 0 passes,
            // while 1 and 2 leave one half unsupported and are refused.
            const bool legal = groundA == groundB;
            EXPECT_EQ((pc.*c.test)(), legal) << c.name << " A=" << groundA << " B=" << groundB;
            EXPECT_EQ((pc.*c.canTurn)(), legal) << c.name << " A=" << groundA << " B=" << groundB;
        }
    }
}

TEST(MoveRules, SingleCellLandingsAreNeverRefused) {
    WorldRig w(WorldRig::board(FullBoard(), 3));
    auto& pc = w.player();
    w.hole().hide();

    // Only the block's own cells: every landing beyond them is empty space.
    ShowOnly(w, {{2, 4}, {3, 4}});
    // The block covers {2, 4} and {3, 4}, so right lands on {4, 4} and left on {1, 4}, both
    // hidden.
    PlaceBlock(w, static_cast<int>(State::LieLeftRight), 2, 4);
    EXPECT_TRUE(pc.CanTurnRight());
    EXPECT_TRUE(pc.CanTurnLeft());

    ShowOnly(w, {{2, 4}, {2, 5}});
    PlaceBlock(w, static_cast<int>(State::LieUpDown), 2, 4);
    EXPECT_TRUE(pc.CanTurnUp());
    EXPECT_TRUE(pc.CanTurnDown());

    // Up and down were allowed a moment ago with this same block and board, so a refusal now comes
    // from the state alone.
    pc.currentPlayState = State::NotSure;
    EXPECT_FALSE(pc.CanTurnRight());
    EXPECT_FALSE(pc.CanTurnLeft());
    EXPECT_FALSE(pc.CanTurnUp());
    EXPECT_FALSE(pc.CanTurnDown());
}

TEST(MoveRules, TheHoleIsGroundOnlyForAStandingBlock) {
    // The hole's slab lies deep: the two-cell tests (reach 2) do not see it.
    WorldRig w(WorldRig::board(FullBoard(), 3));
    // A roll right from {2, 4} lands on {3, 4}, where the hole goes, and {4, 4}, which is ground.
    // Were the hole seen as ground, both halves would be held and the move legal, so the false
    // below proves it is not.
    ShowOnly(w, {{2, 4}, {4, 4}});
    w.hole().transform().setPosition(TileCentre(3, 4));
    w.hole().show();
    PlaceBlock(w, static_cast<int>(State::Stand), 2, 4);
    EXPECT_FALSE(w.player().StandCanTurnRight());  // hole + ground: one half over empty space
}
