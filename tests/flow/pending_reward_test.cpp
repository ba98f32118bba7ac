// Stars won are never lost to an app that ends on a panel, and never paid twice: the pending
// record written at the pass is paid at the next start when no panel paid it, on the real scene
// and its SQLite store, closed at each moment of the pass and the next-level sequence.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

namespace {

struct CloseMoment {
    const char* name;
    double afterPass;  // seconds from the pass to the close, or to the tap on Next
    bool tapNext;      // Next was tapped
    double afterTap;   // seconds from the tap to the close
    bool rewardDrawn;  // the panel had drawn (and shown) its reward
    friend void PrintTo(const CloseMoment& m, std::ostream* os) { *os << m.name; }
};

class PassClosedAt : public ::testing::TestWithParam<CloseMoment> {};

TEST_P(PassClosedAt, KeepsTheRewardOnceAndOnlyOnce) {
    const CloseMoment m = GetParam();
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"starCount", 40}}}));
    w.world().random().script({13});
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(m.afterPass);
    if (m.tapNext) {
        ASSERT_TRUE(w.tap("NextLevelBtn"));
        w.seconds(m.afterTap);
    }
    // Before the draw the least reward is owed: the player has not seen a figure yet.
    const int reward = m.rewardDrawn ? 13 : 10;
    w.reopen();
    w.frames(1);
    EXPECT_EQ(w.game().starCount, 40 + reward);
    EXPECT_EQ(w.storedInt("starCount"), 40 + reward);
    EXPECT_EQ(w.storedInt(Game::kPendingStarsKey), -999) << "the record is paid and gone";
    EXPECT_EQ(w.game().UIShowLevelCount, 2);
    // A second start pays nothing more.
    w.reopen();
    w.frames(1);
    EXPECT_EQ(w.game().starCount, 40 + reward);
}

INSTANTIATE_TEST_SUITE_P(Moments, PassClosedAt,
                         ::testing::Values(CloseMoment{"BeforeThePanelDraws", 0.1, false, 0, false},
                                           CloseMoment{"OnThePassPanel", 1.2, false, 0, true},
                                           CloseMoment{"WhileTheStarsFly", 1.2, true, 0.5, true},
                                           CloseMoment{"AfterTheCounterTookThem", 1.2, true, 1.2,
                                                       true},
                                           CloseMoment{"OnTheNextLevel", 1.2, true, 2.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PendingReward, ARewardLevelsStarsSurviveClosingOnTheSuccessPanel) {
    // Level 6 of a fresh store is a reward level: the stars the block rolls over are its.
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 6}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    const int collected = w.game().starCount;
    ASSERT_GT(collected, 0);
    w.seconds(1.2);
    ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
    w.reopen();
    w.frames(1);
    EXPECT_EQ(w.game().starCount, collected);
    EXPECT_EQ(w.game().UIShowLevelCount, 7);

    EXPECT_EQ(w.storedInt("starCount"), collected);
    EXPECT_EQ(w.storedInt(Game::kPendingStarsKey), -999);
    w.reopen();
    w.frames(1);
    EXPECT_EQ(w.game().starCount, collected) << "paid once";
}

TEST(PendingReward, AStarGiftInFlightIsKept) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 6},
                                              {"specialLevelIsReward", 1},
                                              {"hasSciBox", 1},
                                              {"hasIQ", 2},
                                              {"hasSkin", 2},
                                              {"hasSpeakerBox", 1},
                                              {"hasColorBox", 1},
                                              {"hasIronBox", 1},
                                              {"hasMoneyBox", 1},
                                              {"hasStoneBox", 1},
                                              {"hasWoodBox", 1},
                                              {"hasGrassBox", 1}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    const int collected = w.game().starCount;
    w.seconds(1.2);
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(0.6);
    const int gift = w.game().getStarCount;
    ASSERT_GE(gift, 20);
    ASSERT_TRUE(w.tap("GetStarGiftBtn"));
    w.seconds(0.3);  // the stars are still on their way to the counter
    w.reopen();
    w.frames(1);
    EXPECT_EQ(w.game().starCount, collected + gift);
}

}  // namespace
