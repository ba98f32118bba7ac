// The challenge clock on the real scene: started by the first legal move only, one clock per
// challenge however the level was reloaded, the loss panel once, and replay.
#include <gtest/gtest.h>

#include <string>

#include "flow/shared/MyData.h"
#include "tests/flow/flow_world.h"

using flowtest::FlowWorld;
using flowtest::StoreSeed;

namespace {

// Level 12 as a challenge, with its moves of each kind known.
StoreSeed ChallengeAt(int level) {
    return StoreSeed{{{"UIShowLevelCount", level},
                      {"specialLevelIsReward", 0},
                      {"hasSciBox", 1},
                      {"hasIQ", 2},
                      {"hasSkin", 2}}};
}

// The first level of the challenge kind whose start offers a move of that outcome.
bool LoadChallengeOffering(FlowWorld& w, char outcome, std::string& moves) {
    for (int level = 12; level <= 240; level += 6) {
        w.game().UIShowLevelCount = level;
        w.game().LoadLevel(level);
        w.frames(1);
        moves = w.movesEndingIn(outcome);
        if (moves.size() == 1) return true;
    }
    return false;
}

}  // namespace

TEST(ChallengeClock, ARefusedMoveDoesNotStartIt) {
    FlowWorld w(ChallengeAt(12));
    Game& g = w.game();
    std::string refused;
    ASSERT_TRUE(LoadChallengeOffering(w, 'R', refused));
    ASSERT_TRUE(w.hw().swipe(refused));
    w.seconds(3.0);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    ASSERT_TRUE(w.hw().swipe(roll.substr(0, 1)));
    w.seconds(3.05);
    EXPECT_EQ(g.timeLimit, 17);
    EXPECT_EQ(g.TimeCountText->text, "17");
}

TEST(ChallengeClock, RunningOutBlocksSwipesAndOpensTheLossPanelOnce) {
    FlowWorld w(ChallengeAt(12));
    Game& g = w.game();
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    ASSERT_TRUE(w.hw().swipe(roll.substr(0, 1)));
    w.seconds(19.5);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_TRUE(MyData::CanTouch);
    w.seconds(0.6);
    EXPECT_EQ(g.timeLimit, 0);
    EXPECT_TRUE(w.isShown("ChallengeLossUI"));
    EXPECT_FALSE(MyData::CanTouch);
    const tb::Vec3 at = w.block().transform().position();
    w.world().input().swipe(tb::SwipeDirection::Right);
    w.seconds(1.0);
    EXPECT_EQ(w.block().transform().position(), at);
    w.seconds(5.0);
    EXPECT_EQ(g.timeLimit, 0) << "one clock, stopped at 0";
    EXPECT_EQ(g.TimeCountText->text, "0");
    EXPECT_EQ(g.runningSequenceCount("ShowChallengeLossUI"), 0);
    // No video in this build, and no replay yet: the skip is not offered.
    EXPECT_FALSE(w.isShown("VideoSkipBtn"));

    ASSERT_TRUE(w.tap("ReplayBtn"));
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_EQ(g.replayTimes, 1);
    EXPECT_EQ(g.UIShowLevelCount, 12);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.TimeCountText->text, "20");
    EXPECT_TRUE(MyData::CanTouch);
    w.seconds(2.0);
    EXPECT_EQ(g.timeLimit, 20) << "armed, waiting for the first move";
    ASSERT_TRUE(w.hw().swipe(roll.substr(0, 1)));
    w.seconds(2.05);
    EXPECT_EQ(g.timeLimit, 18);
}

// The mend: a fall reloads the challenge, and the clock of the first try stops with that
// load; the reload shows 20 until the first move and then counts down one a second.
TEST(ChallengeClock, AfterAFallTheClockShowsTwentyUntilTheFirstMoveThenOneASecond) {
    FlowWorld w(ChallengeAt(12));
    Game& g = w.game();
    // Moves that drop the block on the real board (a move off the grid's edge may meet the
    // scenery and be refused instead); the first of them starts the clock.
    bool fell = false;
    PlayerControl& pc = w.block();
    // A falling block keeps turning until the reload: the swipes go on once it drops.
    w.hw().setSwipeReady([&pc] { return !pc.isTurning || pc.isPlayerDie; });
    for (int level = 12; level <= 240 && !fell; level += 6) {
        g.UIShowLevelCount = level;
        g.LoadLevel(level);
        w.frames(1);
        const std::string fall = w.movesEndingIn('F');
        if (fall.empty()) continue;
        ASSERT_TRUE(w.hw().swipe(fall));
        fell = w.hw().runUntil([&] { return w.block().isPlayerDie; }, 30);
    }
    ASSERT_TRUE(fell);
    w.hw().setSwipeReady([&pc] { return !pc.isTurning; });
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 1);
    // The fall takes 2 s, then the level loads again.
    ASSERT_TRUE(w.hw().runUntil([&] { return !w.block().isPlayerDie; }, 400));
    w.frames(1);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    w.seconds(3.0);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.TimeCountText->text, "20");

    const std::string roll = w.movesEndingIn('M');
    ASSERT_TRUE(w.hw().swipe(roll.substr(0, 1)));
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 1);
    for (int second = 1; second <= 4; ++second) {
        w.seconds(1.0);
        EXPECT_EQ(g.timeLimit, 20 - second) << "after " << second << " s";
    }
    w.seconds(17.0);
    EXPECT_EQ(g.timeLimit, 0);
    EXPECT_EQ(g.TimeCountText->text, "0");
    EXPECT_TRUE(w.isShown("ChallengeLossUI"));
}

TEST(ChallengeClock, ThePassDoesNotStopItTheSuccessPanelDoes) {
    FlowWorld w(ChallengeAt(12));
    Game& g = w.game();
    ASSERT_TRUE(w.playCurrentLevel());
    const int atPass = g.timeLimit;
    EXPECT_GT(atPass, 0);
    w.seconds(0.25);
    ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
    w.seconds(3.0);
    // At most the second that was under way when the panel showed.
    EXPECT_GE(g.timeLimit, atPass - 1);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
}
