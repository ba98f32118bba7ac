// The challenge clock on the real scene: started by the first legal move only, one clock per
// challenge however the level was reloaded, the loss panel once, and replay; a win or a loss
// once per attempt; and the kind of a special level, kept over a fall and a restart.
#include <gtest/gtest.h>

#include <string>

#include "flow/shared/MyData.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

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
bool LoadChallengeOffering(WorldRig& w, char outcome, std::string& moves) {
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
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    std::string refused;
    ASSERT_TRUE(LoadChallengeOffering(w, 'R', refused));
    ASSERT_TRUE(w.swipe(refused));
    w.seconds(3.0);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    w.seconds(3.05);
    EXPECT_EQ(g.timeLimit, 17);
    EXPECT_EQ(w.labelText("TimeCountText"), "17");
}

TEST(ChallengeClock, RunningOutBlocksSwipesAndOpensTheLossPanelOnce) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    w.seconds(19.5);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_TRUE(MyData::CanTouch);
    w.seconds(0.6);
    EXPECT_EQ(g.timeLimit, 0);
    EXPECT_TRUE(w.isShown("ChallengeLossUI"));
    EXPECT_FALSE(MyData::CanTouch);
    const tb::Vec3 at = w.player().transform().position();
    w.world().input().swipe(tb::SwipeDirection::Right);
    w.seconds(1.0);
    EXPECT_EQ(w.player().transform().position(), at);
    w.seconds(5.0);
    EXPECT_EQ(g.timeLimit, 0) << "one clock, stopped at 0";
    EXPECT_EQ(w.labelText("TimeCountText"), "0");
    EXPECT_EQ(g.runningSequenceCount("ShowChallengeLossUI"), 0);
    // No video in this build, and no replay yet: the skip is not offered.
    EXPECT_FALSE(w.isShown("VideoSkipBtn"));

    ASSERT_TRUE(w.tap("ReplayBtn"));
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_EQ(g.replayTimes, 1);
    EXPECT_EQ(g.UIShowLevelCount, 12);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(w.labelText("TimeCountText"), "20");
    EXPECT_TRUE(MyData::CanTouch);
    w.seconds(2.0);
    EXPECT_EQ(g.timeLimit, 20) << "armed, waiting for the first move";
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    w.seconds(2.05);
    EXPECT_EQ(g.timeLimit, 18);
}

// The mend: a fall reloads the challenge, and the clock of the first try stops with that
// load; the reload shows 20 until the first move and then counts down one a second.
TEST(ChallengeClock, AfterAFallTheClockShowsTwentyUntilTheFirstMoveThenOneASecond) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    // Moves that drop the block on the real board (a move off the grid's edge may meet the
    // scenery and be refused instead); the first of them starts the clock.
    bool fell = false;
    PlayerControl& pc = w.player();
    // A falling block keeps turning until the reload: the swipes go on once it drops.
    w.setSwipeReady([&pc] { return !pc.isTurning || pc.isPlayerDie; });
    for (int level = 12; level <= 240 && !fell; level += 6) {
        g.UIShowLevelCount = level;
        g.LoadLevel(level);
        w.frames(1);
        const std::string fall = w.movesEndingIn('F');
        if (fall.empty()) continue;
        ASSERT_TRUE(w.swipe(fall));
        fell = w.runUntil([&] { return w.player().isPlayerDie; }, 30);
    }
    ASSERT_TRUE(fell);
    w.setSwipeReady([&pc] { return !pc.isTurning; });
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 1);
    // The fall takes 2 s, then the level loads again.
    ASSERT_TRUE(w.runUntil([&] { return !w.player().isPlayerDie; }, 400));
    w.frames(1);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    w.seconds(3.0);
    EXPECT_EQ(g.timeLimit, 20);
    EXPECT_EQ(w.labelText("TimeCountText"), "20");

    const std::string roll = w.movesEndingIn('M');
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 1);
    for (int second = 1; second <= 4; ++second) {
        w.seconds(1.0);
        EXPECT_EQ(g.timeLimit, 20 - second) << "after " << second << " s";
    }
    w.seconds(17.0);
    EXPECT_EQ(g.timeLimit, 0);
    EXPECT_EQ(w.labelText("TimeCountText"), "0");
    EXPECT_TRUE(w.isShown("ChallengeLossUI"));
}

TEST(ChallengeClock, TheBlockOnTheHoleStopsIt) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    ASSERT_TRUE(w.swipe(w.solution()));
    const int atHole = g.timeLimit;
    EXPECT_GT(atHole, 0);
    ASSERT_TRUE(w.runUntil([&] { return w.passes() == 1; }, 400));
    EXPECT_EQ(g.timeLimit, atHole) << "no second is counted during the pass";
    w.seconds(0.25);
    ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
    w.seconds(3.0);
    EXPECT_EQ(g.timeLimit, atHole);
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
}

// A challenge is won or lost once per attempt, whichever comes first: the clock stops the
// moment the block stands on the hole, and a clock that ran out during the last roll leaves the
// block standing there with the loss panel.
TEST(ChallengeClock, AWinInTheLastSecondsIsAWinAndNothingElse) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    const std::string moves = w.solution();
    ASSERT_GE(moves.size(), 2u);
    ASSERT_TRUE(w.swipe(moves.substr(0, moves.size() - 1)));
    ASSERT_TRUE(w.runUntil([&] { return g.timeLimit == 2; }, 20 * 60 + 60));
    bool lossShown = false;
    auto watch = [&](double s) {
        for (int f = 0; f < static_cast<int>(s * 60); ++f) {
            w.frames(1);
            lossShown = lossShown || w.isShown("ChallengeLossUI");
        }
    };
    watch(0.5);
    const int before = w.passes();
    ASSERT_TRUE(w.swipe(moves.substr(moves.size() - 1)));
    const int atHole = g.timeLimit;
    EXPECT_GT(atHole, 0);
    watch(2.5);  // the pass takes 2.3 s; the clock would have run out in it
    ASSERT_EQ(w.passes(), before + 1);
    watch(1.0);
    EXPECT_FALSE(lossShown);
    EXPECT_EQ(g.timeLimit, atHole) << "the clock stopped at the hole";
    EXPECT_EQ(w.labelText("TimeCountText"), std::to_string(atHole));
    EXPECT_EQ(g.runningSequenceCount("StartTimeCounter"), 0);
    ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
    // The gift is the success panel's, not covered by a loss panel.
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    EXPECT_TRUE(w.isShown("GiftBGLightObj"));
    EXPECT_EQ(g.UIShowLevelCount, 13);
}

TEST(ChallengeClock, TimeRunningOutInTheLastRollIsALossAndNoPass) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    const std::string moves = w.solution();
    ASSERT_GE(moves.size(), 2u);
    ASSERT_TRUE(w.swipe(moves.substr(0, moves.size() - 1)));
    ASSERT_TRUE(w.runUntil([&] { return g.timeLimit == 1; }, 20 * 60 + 60));
    // The last roll starts just before the last second ends and lands just after it.
    w.seconds(0.95);
    ASSERT_EQ(g.timeLimit, 1);
    ASSERT_TRUE(w.swipe(moves.substr(moves.size() - 1)));
    EXPECT_EQ(g.timeLimit, 0);
    w.seconds(3.5);
    EXPECT_EQ(w.passes(), 0);
    EXPECT_TRUE(w.isShown("ChallengeLossUI"));
    EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
    EXPECT_EQ(g.UIShowLevelCount, 12);
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 12);
    // Replay plays the same challenge again.
    ASSERT_TRUE(w.tap("ReplayBtn"));
    EXPECT_EQ(g.UIShowLevelCount, 12);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_TRUE(MyData::CanTouch);
}

// A fall on the reward level moves on and makes the next special level a challenge; an app
// closed after it starts again on the reward level, which is still a reward level.
TEST(SpecialLevelKind, TheRewardLevelStaysOneAfterAFallAndARestart) {
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"UIShowLevelCount", 6}, {"hasSciBox", 1}, {"hasSkin", 2}, {"hasIQ", 2}}}));
    Game& g = w.game();
    ASSERT_TRUE(g.isSpecialLevel);
    ASSERT_EQ(g.specialLevelIsReward, 1);
    PlayerControl& pc = w.player();
    w.setSwipeReady([&pc] { return !pc.isTurning || pc.isPlayerDie; });
    const std::string fall = w.movesEndingIn('F');
    ASSERT_FALSE(fall.empty());
    ASSERT_TRUE(w.swipe(fall));
    ASSERT_TRUE(w.runUntil([&] { return g.UIShowLevelCount == 7; }, 400));
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 6);
    EXPECT_EQ(w.storedInt("specialLevelIsReward"), 0);

    w.reopen();
    w.frames(1);
    Game& again = w.game();
    EXPECT_EQ(again.UIShowLevelCount, 6);
    EXPECT_TRUE(again.isSpecialLevel);
    EXPECT_EQ(again.specialLevelIsReward, 1);
    EXPECT_FALSE(again.IsChallengeLevel());
    EXPECT_FALSE(w.isShown("ChallengeLevelTimeObj"));
    EXPECT_GT(again.StarsRoot->gameObject().children().size(), 0u) << "the reward's stars";
    // Loaded again in the same run (a replay, another start): still the reward level.
    again.LoadLevel(6);
    EXPECT_EQ(again.specialLevelIsReward, 1);

    // The next special level is decided afresh: after a pass of the reward level, a challenge.
    w.setSwipeReady([] { return !PlayerControl::instance->isTurning; });
    const std::string moves = w.solution();
    ASSERT_TRUE(w.swipe(moves)) << moves;
    ASSERT_TRUE(w.runUntil([&] { return w.isShown("OpenGiftBtn"); }, 400));
    EXPECT_EQ(w.shownText("ChallengeSuccessTitleText"), "Get Rewards!");
    EXPECT_EQ(again.specialLevelIsReward, 0);
    again.UIShowLevelCount = 12;
    again.LoadLevel(12);
    EXPECT_TRUE(again.IsChallengeLevel());
}

// The pass of a special level stores the next level at once; the next special level's kind is
// stored with it, so an app closed on the success panel before its fanfare does not repeat the
// kind.
TEST(SpecialLevelKind, AnAppClosedRightAfterASpecialPassKeepsTheKindsTurn) {
    WorldRig w(WorldRig::mainScene());
    Game& g = w.game();
    g.UIShowLevelCount = 6;
    g.LoadLevel(6);
    w.frames(1);
    ASSERT_EQ(g.specialLevelIsReward, 1);
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(0.5);
    ASSERT_EQ(w.storedInt("UIShowLevelCount"), 7);
    w.reopen();
    w.frames(1);
    Game& again = w.game();
    EXPECT_EQ(again.UIShowLevelCount, 7);
    EXPECT_EQ(again.specialLevelIsReward, 0);
    again.UIShowLevelCount = 12;
    again.LoadLevel(12);
    EXPECT_TRUE(again.IsChallengeLevel());
}

// The player away (the window minimised, the page hidden) in a challenge: the clock stands, so
// no time away loses it, and it goes on from the same second when they are back.
TEST(ChallengeClock, StandsWhileThePlayerIsAway) {
    WorldRig w(WorldRig::mainScene(ChallengeAt(12)));
    Game& g = w.game();
    const std::string moves = w.solution();
    ASSERT_GE(moves.size(), 2u);
    ASSERT_TRUE(w.swipe(moves.substr(0, 1)));
    w.seconds(3.0);
    const int left = g.timeLimit;
    ASSERT_GT(left, 10);
    w.world().setAway(true);
    w.seconds(60.0);
    EXPECT_EQ(g.timeLimit, left);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    w.world().setAway(false);
    w.seconds(2.0);
    EXPECT_LT(g.timeLimit, left);
    EXPECT_GE(g.timeLimit, left - 2);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
}
