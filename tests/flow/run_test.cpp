// A whole run from an empty store: levels 1 to 13 played by their solutions with taps on the
// real buttons, through the pass panel, the reward level with the free SciBox, the skin
// introduction, the challenge with the IQ notice and a gift, and the IQ introduction.
#include <gtest/gtest.h>

#include <string>

#include "core/CubeSet.h"
#include "flow/shared/MyData.h"
#include "tests/support/world_rig.h"

using tb::WorldRig;

namespace {

int StarsOnBoard(Game& g) {
    int n = 0;
    for (tb::GameObject* s : g.StarsRoot->gameObject().children()) n += s->isDestroyed() ? 0 : 1;
    return n;
}

// The feature introductions block swipes until their button is pressed.
void TakeIntroductions(WorldRig& w) {
    if (w.isShown("SkinTipsUI")) {
        ASSERT_TRUE(w.tap("SkinBtn"));
        ASSERT_TRUE(w.isShown("SkinUI"));
        ASSERT_TRUE(w.tap("QuitSkinBtn"));
    }
    if (w.isShown("IQTipsUI")) {
        ASSERT_TRUE(w.tap("IQBtn"));
        if (w.isShown("CloseIQUIBtn")) {
            ASSERT_TRUE(w.tap("CloseIQUIBtn"));
        }
    }
    ASSERT_TRUE(MyData::CanTouch);
}

// The pass panel after an ordinary level: its timing, its reward, and the stars that are
// stored only once they have flown into the counter.
void PassPanelAndNext(WorldRig& w, int level) {
    Game& g = w.game();
    EXPECT_FALSE(w.isShown("PassLevelUI")) << "level " << level;
    w.seconds(0.17);
    EXPECT_FALSE(w.isShown("PassLevelUI")) << "level " << level;
    w.seconds(0.05);
    ASSERT_TRUE(w.isShown("PassLevelUI")) << "level " << level;
    EXPECT_GE(g.currentReward, 10);
    EXPECT_LE(g.currentReward, 19);
    EXPECT_EQ(w.shownText("RewardCountText"), std::to_string(g.currentReward * g.goldMultiple));
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), level + 1);
    w.seconds(0.9);  // the bursts and the fanfare

    const int stored = w.storedInt("starCount", 0);
    const int owned = g.starCount;
    ASSERT_TRUE(w.tap("NextLevelBtn")) << "level " << level;
    EXPECT_FALSE(w.isShown("NextLevelBtn"));
    w.seconds(0.9);
    EXPECT_EQ(w.storedInt("starCount", 0), stored) << "stored before the stars arrive";
    w.seconds(0.15);
    EXPECT_EQ(g.starCount, owned + g.currentReward * g.goldMultiple);
    EXPECT_EQ(w.storedInt("starCount", 0), g.starCount);
    w.seconds(0.5);
    EXPECT_FALSE(w.isShown("PassLevelUI"));
    EXPECT_EQ(g.UIShowLevelCount, level + 1);
}

}  // namespace

TEST(WholeRun, LevelsOneToThirteenFromAnEmptyStore) {
    WorldRig w(WorldRig::mainScene());
    Game& g = w.game();
    ASSERT_EQ(g.UIShowLevelCount, 1);
    for (int level = 1; level <= 13; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(g.UIShowLevelCount, level);
        TakeIntroductions(w);
        if (HasFatalFailure()) return;
        const std::string moves = w.solution();
        ASSERT_FALSE(moves.empty());

        if (level == 6) {
            // The reward level: a star on every shown tile but the start tile.
            ASSERT_TRUE(g.isSpecialLevel);
            EXPECT_EQ(StarsOnBoard(g), static_cast<int>(g.ShowGrounds.size()) - 1);
            const int before = g.starCount;
            const int onBoard = StarsOnBoard(g);
            ASSERT_TRUE(w.playToPass(moves));
            const int collected = onBoard - StarsOnBoard(g);
            EXPECT_GT(collected, 0);
            EXPECT_EQ(g.starCount, before + collected);

            w.seconds(0.25);
            ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
            EXPECT_EQ(w.shownText("ChallengeSuccessTitleText"), "Get Rewards!");
            EXPECT_FALSE(w.isShown("PassLevelUI"));
            w.seconds(0.9);
            ASSERT_TRUE(w.tap("OpenGiftBtn"));
            EXPECT_TRUE(w.isShown("GiftSciBoxFree"));
            EXPECT_FALSE(w.isShown("UseSciBoxBtn"));
            w.seconds(0.55);
            // The SciBox offer has one way out.
            EXPECT_TRUE(w.isShown("UseSciBoxBtn"));
            for (const char* other : {"VideoGetGiftBtn", "NoThanksBtn", "GetStarGiftBtn"})
                EXPECT_FALSE(w.isShown(other)) << other;
            ASSERT_TRUE(w.tap("UseSciBoxBtn"));
            EXPECT_EQ(w.storedInt("hasSciBox"), 1);
            EXPECT_EQ(w.storedInt("hasSkin"), 1);
            EXPECT_EQ(w.storedText("currentPlayerTypeID"), "SciBox");
            EXPECT_TRUE(w.player().SciBoxTypeObj->shown());
            EXPECT_FALSE(w.player().DefaultTypeObj->shown());
            EXPECT_EQ(g.specialLevelIsReward, 0);
            continue;
        }
        if (level == 12) {
            ASSERT_TRUE(g.isSpecialLevel);
            EXPECT_EQ(g.specialLevelIsReward, 0);
            ASSERT_TRUE(w.playToPass(moves));
            EXPECT_GT(g.timeLimit, 0);
            w.seconds(0.25);
            ASSERT_TRUE(w.isShown("ChallengeSuccessUI"));
            EXPECT_EQ(w.shownText("ChallengeSuccessTitleText"), "Challenge Success!");
            w.seconds(0.9);
            // The SciBox is owned and the IQ feature not yet open: its notice comes first.
            EXPECT_TRUE(w.isShown("UnlockIQUI"));
            EXPECT_FALSE(w.isShown("OpenGiftBtn"));
            EXPECT_EQ(w.storedInt("hasIQ"), 1);
            ASSERT_TRUE(w.tap("CloseUnlockIQBtn"));
            ASSERT_TRUE(w.tap("OpenGiftBtn"));
            if (w.isShown("GiftStar")) {
                const int before = g.starCount;
                w.seconds(0.55);
                ASSERT_TRUE(w.tap("GetStarGiftBtn"));
                w.seconds(2.1);
                EXPECT_EQ(g.starCount, before + g.getStarCount);
            } else {
                w.seconds(0.55);
                ASSERT_TRUE(w.tap("VideoGetGiftBtn"));
                EXPECT_TRUE(w.isShown("VideoTipsUI"));
                EXPECT_EQ(w.shownText("VideoTipsText"), "Video not ready!");
                w.seconds(2.0);
                EXPECT_FALSE(w.isShown("VideoTipsUI"));
                ASSERT_TRUE(w.tap("NoThanksBtn"));
            }
            EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
            continue;
        }
        ASSERT_TRUE(w.playToPass(moves));
        PassPanelAndNext(w, level);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(g.UIShowLevelCount, 14);
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 14);
    EXPECT_EQ(w.storedInt("playTimes"), 13);
    EXPECT_EQ(w.storedInt("hasIQ"), 2);
    EXPECT_EQ(w.storedInt("specialLevelIsReward"), 1);
}
