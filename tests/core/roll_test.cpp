// Rolls, wobbles, falls, the pass and editor marks, played frame by frame in a board world.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/gestures.h"
#include "tests/support/world_rig.h"

using namespace tb;
using State = PlayerControl::PlayerState;
using tb::Vec3;

namespace {
// Level 3 (no scripted swipes): the whole board, start at (2, 4), hole at the top-left corner.
std::string FullBoardLevels(int levels = 3) {
    std::vector<std::string> rows(9, "111111");
    rows[4][2] = '2';
    rows[0][0] = '3';
    std::vector<std::string> lines(levels, Line(rows));
    return TextOfLines(lines);
}

// Frames from the start step (the frame the swipe is read in) until isTurning clears.
int FramesToFinish(WorldRig& w, char direction, int limit = 100) {
    w.queueSwipe(direction);
    EXPECT_TRUE(w.player().isTurning) << "the roll did not start";
    int frames = 0;
    while (w.player().isTurning && frames < limit) {
        w.frames(1);
        ++frames;
    }
    return frames;
}
}  // namespace

TEST(Roll, QuarterTurnTimingAndLatticePose) {
    struct Case {
        const char* name;
        State from;
        int column, row;
        char direction;
        int frames;
        Vec3 move;
        State to;
    } cases[] = {
        {"stand right", State::Stand, 2, 4, 'R', 10, {1.5f, -0.5f, 0}, State::LieLeftRight},
        {"stand left", State::Stand, 2, 4, 'L', 10, {-1.5f, -0.5f, 0}, State::LieLeftRight},
        {"stand up", State::Stand, 2, 4, 'U', 10, {0, -0.5f, 1.5f}, State::LieUpDown},
        {"stand down", State::Stand, 2, 4, 'D', 10, {0, -0.5f, -1.5f}, State::LieUpDown},
        {"lying x right", State::LieLeftRight, 1, 4, 'R', 24, {1.5f, 0.5f, 0}, State::Stand},
        {"lying x left", State::LieLeftRight, 2, 4, 'L', 24, {-1.5f, 0.5f, 0}, State::Stand},
        {"lying x up", State::LieLeftRight, 2, 4, 'U', 24, {0, 0, 1}, State::LieLeftRight},
        {"lying x down", State::LieLeftRight, 2, 4, 'D', 24, {0, 0, -1}, State::LieLeftRight},
        {"lying z right", State::LieUpDown, 2, 3, 'R', 24, {1, 0, 0}, State::LieUpDown},
        {"lying z left", State::LieUpDown, 2, 3, 'L', 24, {-1, 0, 0}, State::LieUpDown},
        {"lying z up", State::LieUpDown, 2, 3, 'U', 24, {0, 0.5f, 1.5f}, State::Stand},
        {"lying z down", State::LieUpDown, 2, 3, 'D', 24, {0, 0.5f, -1.5f}, State::Stand},
    };
    for (const auto& c : cases) {
        WorldRig w(WorldRig::board(FullBoardLevels(), 3));
        auto& pc = w.player();
        PlaceBlock(w, static_cast<int>(c.from), c.column, c.row);
        w.frames(2);
        const Vec3 start = pc.transform().position();
        const tb::Quat startRotation = pc.transform().rotation();

        EXPECT_EQ(FramesToFinish(w, c.direction), c.frames) << c.name;
        EXPECT_EQ(pc.currentPlayState, c.to) << c.name;
        // Snapped: exactly on the lattice, exactly a quarter turn on.
        EXPECT_EQ(pc.transform().position(), start + c.move) << c.name;
        EXPECT_NEAR(tb::angleBetween(startRotation, pc.transform().rotation()), 90.0f, 1e-3f)
            << c.name;
        EXPECT_FALSE(pc.isPlayerDie) << c.name;
        EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 1) << c.name;
    }
}

TEST(Roll, SurroundingsDriftAgainstTheMove) {
    WorldRig w(WorldRig::board(FullBoardLevels(), 3));
    auto& out = *w.player().OutGroundRoot;
    w.move('R');  // from standing: the centre travels 1.5
    w.seconds(0.6);
    EXPECT_NEAR(out.localPosition().x, -0.3f, 1e-4f);
    w.move('D');  // lying along x, moved down across its length: 1
    w.seconds(0.6);
    EXPECT_NEAR(out.localPosition().z, 0.2f, 1e-4f);
}

TEST(Roll, SwipesDuringARollAreNotTaken) {
    WorldRig w(WorldRig::board(FullBoardLevels(), 3));
    w.queueSwipe('R');
    w.queueSwipe('U');
    w.queueSwipe('L');
    for (int i = 0; i < 40; ++i) w.frames(1);
    EXPECT_EQ(w.player().currentPlayState, State::LieLeftRight);
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 1);
}

TEST(Wobble, RefusedMoveLeansBackAndLeavesTheBlockWhereItWas) {
    WorldRig w(WorldRig::board(FullBoardLevels(), 3));
    auto& pc = w.player();
    ShowOnly(w, {{2, 4}, {3, 4}});  // ground on the nearer cell only
    PlaceBlock(w, static_cast<int>(State::Stand), 2, 4);
    w.frames(2);
    const Vec3 start = pc.transform().position();
    const tb::Quat startRotation = pc.transform().rotation();

    w.queueSwipe('R');
    ASSERT_TRUE(pc.isTurning);
    int turningSteps = 0, frames = 0;
    tb::Quat previous = pc.transform().rotation();
    while (pc.isTurning && frames < 50) {
        w.frames(1);
        ++frames;
        if (tb::angleBetween(previous, pc.transform().rotation()) > 0.5f) ++turningSteps;
        previous = pc.transform().rotation();
    }
    EXPECT_EQ(turningSteps, 8);
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(pc.transform().position(), start);
    EXPECT_EQ(pc.transform().rotation(), startRotation);
    EXPECT_EQ(pc.currentPlayState, State::Stand);
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Warning), 1);
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Selection), 0);
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 0);
    // Free to move again.
    w.queueSwipe('L');
    EXPECT_TRUE(pc.isTurning);
}

TEST(Wobble, HapticGatesAreTheirOwn) {
    // Accepted moves follow the game's switch, refused ones the shared flag.
    WorldRig w(WorldRig::board(FullBoardLevels(), 3));
    w.game().canHaptic = 0;
    w.move('R');
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Selection), 0);
    ShowOnly(w, {{2, 4}, {3, 4}});
    PlaceBlock(w, static_cast<int>(State::Stand), 2, 4);
    w.move('R');
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Warning), 1);
    MyData::CanHaptic = 0;
    w.move('R');
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Warning), 1);
    w.game().canHaptic = 1;
    w.move('L');  // (1, 4) and (0, 4) both empty: made, and the block falls
    EXPECT_EQ(w.haptics().count(tb::HapticKind::Selection), 1);
}

TEST(Fall, RollOntoNoGroundStopsAtNinetyDropsAndReloads) {
    WorldRig w(WorldRig::board(FullBoardLevels(), 3));
    auto& pc = w.player();
    const Vec3 start = pc.transform().position();
    const tb::Quat startRotation = pc.transform().rotation();
    w.tiles()[4 * 6 + 3]->gameObject().hide();
    w.tiles()[4 * 6 + 4]->gameObject().hide();

    w.queueSwipe('R');
    for (int i = 0; i < 10; ++i) w.frames(1);
    ASSERT_TRUE(pc.isPlayerDie);
    EXPECT_TRUE(pc.isTurning);  // no swipe is taken during the fall
    EXPECT_FALSE(MyData::CanTouch);
    EXPECT_NEAR(tb::angleBetween(startRotation, pc.transform().rotation()), 90.0f, 1e-3f);
    const float landingY = pc.transform().position().y;
    EXPECT_NEAR(landingY, 1.0f, 1e-4f);
    EXPECT_EQ(w.haptics().count(tb::HapticKind::HeavyImpact), 1);

    float lowest = landingY;
    int frames = 0;
    while (pc.isPlayerDie && frames < 200) {
        lowest = std::min(lowest, pc.transform().position().y);
        w.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames * WorldRig::kFrame, 2.0, 0.05);
    EXPECT_NEAR(lowest, landingY - 30.0f, 0.5f);
    // The same level again, the block upright on its start tile.
    EXPECT_EQ(w.game().UIShowLevelCount, 3);
    EXPECT_EQ(pc.transform().position(), start);
    EXPECT_EQ(pc.currentPlayState, State::Stand);
    EXPECT_FALSE(pc.isTurning);
    EXPECT_TRUE(MyData::CanTouch);
    EXPECT_TRUE(w.tiles()[4 * 6 + 3]->gameObject().shown());
}

TEST(Fall, OnARewardLevelMovesOnAndTheNextSpecialIsAChallenge) {
    WorldRig w(
        WorldRig::board(FullBoardLevels(8), 6));  // special; the next special kind starts as reward
    ASSERT_TRUE(w.game().isSpecialLevel);
    w.tiles()[4 * 6 + 3]->gameObject().hide();
    w.tiles()[4 * 6 + 4]->gameObject().hide();
    w.queueSwipe('R');
    w.seconds(2.5);
    EXPECT_EQ(w.game().UIShowLevelCount, 7);
    EXPECT_EQ(w.game().specialLevelIsReward, 0);
    EXPECT_EQ(w.store().getInt("specialLevelIsReward", -1), 0);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 7");
    EXPECT_EQ(w.store().getInt("UIShowLevelCount", 0), 6);  // stored with the next pass
}

TEST(Fall, OnAChallengeLevelReloadsTheSameLevel) {
    WorldRig w(WorldRig::board(FullBoardLevels(8), 6,
                               [](tb::Store& s) { s.setInt("specialLevelIsReward", 0); }));
    w.tiles()[4 * 6 + 3]->gameObject().hide();
    w.tiles()[4 * 6 + 4]->gameObject().hide();
    w.queueSwipe('R');
    w.seconds(2.5);
    EXPECT_EQ(w.game().UIShowLevelCount, 6);
    EXPECT_EQ(w.game().specialLevelIsReward, 0);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 6");
}

namespace {
// Start at (0, 4), hole at (3, 4): right, right stands the block on the hole.
std::string PassBoard() {
    std::vector<std::string> rows(9, "111111");
    rows[4] = "211311";
    return TextOfLines({Line(rows), Line(rows), Line(rows)});
}
}  // namespace

TEST(Pass, StandingOnTheHoleRaisesThePassOnce) {
    WorldRig w(WorldRig::board(PassBoard(), 3));
    auto& pc = w.player();
    int passes = 0;
    double passTime = -1;
    pc.PassLevelEvent.add([&] {
        ++passes;
        passTime = w.world().time();
    });
    w.move('R');
    EXPECT_FALSE(pc.canPassLevel);
    w.move('R');
    ASSERT_FALSE(pc.isTurning);
    const double finished = w.world().time();
    EXPECT_TRUE(pc.canPassLevel);
    EXPECT_FALSE(MyData::CanTouch);  // the pass has begun

    // Swipes during the pass do nothing.
    for (char d : {'L', 'U', 'R', 'D'}) {
        w.world().input().swipe(d == 'L'   ? tb::SwipeDirection::Left
                                : d == 'U' ? tb::SwipeDirection::Up
                                : d == 'R' ? tb::SwipeDirection::Right
                                           : tb::SwipeDirection::Down);
        w.frames(3);
        EXPECT_FALSE(pc.isTurning);
    }
    w.seconds(4);
    EXPECT_EQ(passes, 1);
    EXPECT_NEAR(passTime - finished, 2.3, 4 * WorldRig::kFrame);
    EXPECT_GE(passTime - finished, 2.3 - 1e-6);
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 2);
    // Every tile turned over.
    for (auto* tile : w.tiles()) EXPECT_TRUE(tile->hasPassLevel);
}

TEST(Pass, LyingAcrossTheHoleIsNoPass) {
    WorldRig w(WorldRig::board(PassBoard(), 3));
    auto& pc = w.player();
    int passes = 0;
    pc.PassLevelEvent.add([&] { ++passes; });
    // Across the hole cell and the tile beside it: the block's volume reaches into both cells,
    // so it touches the hole marker, and still a lying block does not pass.
    PlaceBlock(w, static_cast<int>(State::LieLeftRight), 3, 4);
    w.frames(3);
    EXPECT_TRUE(pc.canPassLevel);
    pc.CheckIfPassLevelOrEditorLevels();
    EXPECT_FALSE(pc.isSequenceRunning("MovingUp"));
    EXPECT_TRUE(MyData::CanTouch);
    w.seconds(3);
    EXPECT_EQ(passes, 0);
}

TEST(Editor, MarksTheTilesLandedOnAndNeverPasses) {
    WorldRig w(WorldRig::board(PassBoard(), 3));
    w.game().isInEditorMode = true;
    auto& tiles = w.tiles();
    for (auto* t : tiles) t->SetID(0);
    w.move('R');  // lying on (1, 4) and (2, 4)
    for (int i = 0; i < 54; ++i)
        EXPECT_EQ(tiles[i]->ID, (i == 4 * 6 + 1 || i == 4 * 6 + 2) ? 1 : 0) << i;
    w.move('R');  // standing on the hole: nothing to mark, and no pass
    w.move('R');  // lying on (4, 4) and (5, 4)
    EXPECT_EQ(tiles[4 * 6 + 4]->ID, 1);
    EXPECT_EQ(tiles[4 * 6 + 5]->ID, 1);
    EXPECT_EQ(tiles[4 * 6 + 3]->ID, 0);
    w.move('L');  // standing on the hole again
    EXPECT_FALSE(w.player().isSequenceRunning("MovingUp"));
    EXPECT_TRUE(MyData::CanTouch);
    w.move('L');
    w.move('D');
    w.move('U');
    EXPECT_EQ(tiles[4 * 6 + 1]->ID, 1);
}
