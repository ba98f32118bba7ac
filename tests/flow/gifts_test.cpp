// The success panel's branches, the star gift, and every earned video reward by placement, on
// the real scene; with the mends: a granted gift is marked owned at once, and a skip by video
// closes the loss panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "services/Ads.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

namespace {

// Stored ownership flags, one per box. Seed writes 1 to all eight when allOwned is set, which
// leaves the gift no box to offer.
const char* const kOwnKeys[] = {"hasSciBox",   "hasSpeakerBox", "hasColorBox", "hasIronBox",
                                "hasMoneyBox", "hasStoneBox",   "hasWoodBox",  "hasGrassBox"};

// Builds the store for a special level. reward is the stored kind, 1 for a reward level and 0 for
// a challenge. hasIQ runs from 0 (locked) through 1 (notice shown) to 2 (open). hasSkin follows
// the SciBox: 2 once it is owned, otherwise 0.
StoreSeed Seed(int level, int reward, int hasSciBox, int hasIQ, bool allOwned = false) {
    StoreSeed s;
    s.ints = {{"UIShowLevelCount", level},
              {"specialLevelIsReward", reward},
              {"hasSciBox", hasSciBox},
              {"hasIQ", hasIQ},
              {"hasSkin", hasSciBox ? 2 : 0}};
    // These entries go at the end of the list, so hasSciBox appears twice. Callers that set
    // allOwned also pass hasSciBox as 1, which keeps the two entries in agreement.
    if (allOwned)
        for (const char* k : kOwnKeys) s.ints.push_back({k, 1});
    return s;
}

// The pass of the special level on the board, and the success panel played out.
void PassAndSettle(WorldRig& w) {
    // Raising the block's event directly passes the level without playing its solution.
    w.player().PassLevelEvent.invoke();
    // The celebration puts the panel up at 0.2 s, the second burst at 0.5 s and the fanfare at 1.0
    // s, so 1.1 s is just past its last step.
    w.seconds(1.1);
}

// Counts the boxes on show in the gift list. The free SciBox and the star gift are not entries of
// that list, so both leave the count at 0.
int ShownGifts(Game& g) {
    int n = 0;
    for (TypeId* gift : g.playerTypeGifts) n += gift->gameObject().shown() ? 1 : 0;
    return n;
}

}  // namespace

// One way the success panel can go: the stored state before the pass, the random draws, and what
// must then be seen.
struct GiftCase {
    const char* name;
    int hasSciBox, hasIQ;
    bool allOwned, recordBuild;
    // Consumed in order. The first value decides between stars and a box, the next picks the box,
    // and where stars are given the last is their number, within 20 to 29.
    std::vector<double> draws;  // scripted just before the gift is opened
    const char* offer;          // what the gift area shows
    const char* button;         // its first way on
    float buttonAfter;          // seconds until that button shows
};

class SuccessBranches : public ::testing::TestWithParam<GiftCase> {};

// Passes reward level 6, opens the gift with scripted draws, then checks the offer and the moment
// each button appears.
TEST_P(SuccessBranches, ShowsTheRightOfferAndButtons) {
    const GiftCase& c = GetParam();
    WorldRig w(WorldRig::mainScene(Seed(6, 1, c.hasSciBox, c.hasIQ, c.allOwned)));
    if (c.recordBuild) GameData::isRecordPackage = true;
    Game& g = w.game();
    PassAndSettle(w);
    ASSERT_TRUE(w.isShown("OpenGiftBtn"));
    // Whatever is still scripted from before must go, or the gift would take that value as its
    // first draw.
    w.world().random().clearScript();
    // Each call adds one value behind the last, so {0.5, 2} is drawn as 0.5 and then 2.
    for (double d : c.draws) w.world().random().script({d});
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    EXPECT_TRUE(w.isShown("GiftBGLightObj"));
    EXPECT_TRUE(w.isShown(c.offer)) << c.offer;
    // True for an offer that comes from the gift list: the name starts with "Gift" and is neither
    // of the two gifts kept outside that list. GiftIronBox gives true, GiftStar false.
    const bool boxGift = std::string(c.offer).rfind("Gift", 0) == 0 &&
                         std::string(c.offer) != "GiftStar" &&
                         std::string(c.offer) != "GiftSciBoxFree";
    EXPECT_EQ(ShownGifts(g), boxGift ? 1 : 0);
    // Brackets the button's moment. With buttonAfter at 0.5 it must be hidden at 0.4 s and shown
    // at 0.55 s.
    w.seconds(c.buttonAfter - 0.1);
    EXPECT_FALSE(w.isShown(c.button));
    w.seconds(0.15);
    EXPECT_TRUE(w.isShown(c.button));
    if (std::string(c.offer) == "GiftStar") {
        EXPECT_GE(g.getStarCount, 20);
        EXPECT_LE(g.getStarCount, 29);
        EXPECT_EQ(w.shownText("GiftGetStarCountText"), std::to_string(g.getStarCount));
    }
    if (boxGift) {
        // No thanks comes 2.5 s after the opening.
        EXPECT_FALSE(w.isShown("NoThanksBtn"));
        // 0.55 s have gone by since the opening, so this reaches 2.55 s, just past the moment No
        // thanks is due.
        w.seconds(2.0);
        EXPECT_TRUE(w.isShown("NoThanksBtn"));
    }
    // The flag is static and outlives the rig, so it is put back to keep the recording case's
    // value out of the next case.
    GameData::isRecordPackage = false;
}

// The first case leaves hasIQ at 0 and still reaches the gift button, so the IQ notice does not
// come while the SciBox is missing. The other cases store 2 to keep that notice away. With every
// box owned no index is drawn, so 21 follows 0.5 directly; the recording build still draws an
// index, 3, before its star number 22.
INSTANTIATE_TEST_SUITE_P(
    Gifts, SuccessBranches,
    ::testing::Values(
        GiftCase{"FirstGiftIsTheFreeSciBox",
                 0,
                 0,
                 false,
                 false,
                 {},
                 "GiftSciBoxFree",
                 "UseSciBoxBtn",
                 0.5f},
        // Draw 0.5, then the index 2 of the gift list (SpeakerBox is 0): the IronBox.
        GiftCase{
            "ABoxForAVideo", 1, 2, false, false, {0.5, 2}, "GiftIronBox", "VideoGetGiftBtn", 0.5f},
        GiftCase{"OneInAHundredIsStars",
                 1,
                 2,
                 false,
                 false,
                 {0.005, 24},
                 "GiftStar",
                 "GetStarGiftBtn",
                 0.5f},
        GiftCase{"EveryBoxOwnedGivesStars",
                 1,
                 2,
                 true,
                 false,
                 {0.5, 21},
                 "GiftStar",
                 "GetStarGiftBtn",
                 0.5f},
        GiftCase{"ARecordingBuildGivesStars",
                 1,
                 2,
                 false,
                 true,
                 {0.5, 3, 22},
                 "GiftStar",
                 "GetStarGiftBtn",
                 0.5f}),
    [](const ::testing::TestParamInfo<GiftCase>& info) { return std::string(info.param.name); });

// With the SciBox owned and hasIQ at 0 the notice takes the place of the gift button. Showing it
// moves hasIQ to 1 and stores that at once, before the player closes it; closing it brings the
// gift button.
TEST(SuccessPanel, TheIQNoticeComesFirstWhileTheFeatureIsLocked) {
    WorldRig w(WorldRig::mainScene(Seed(6, 1, 1, 0)));
    PassAndSettle(w);
    EXPECT_TRUE(w.isShown("UnlockIQUI"));
    EXPECT_FALSE(w.isShown("OpenGiftBtn"));
    EXPECT_EQ(w.game().hasIQ, 1);
    EXPECT_EQ(w.storedInt("hasIQ"), 1);
    ASSERT_TRUE(w.tap("CloseUnlockIQBtn"));
    EXPECT_FALSE(w.isShown("UnlockIQUI"));
    EXPECT_TRUE(w.isShown("OpenGiftBtn"));
}

TEST(SuccessPanel, AChallengeAddsFiveToNineIQPointsOnceTheFeatureIsOpen) {
    WorldRig w(WorldRig::mainScene(Seed(12, 0, 1, 2)));
    Game& g = w.game();
    // Scripted before the pass because the points are drawn during it: the score starts at 10, and
    // 10 + 7 gives the 17 expected below.
    w.world().random().script({7});
    PassAndSettle(w);
    EXPECT_EQ(w.shownText("ChallengeSuccessTitleText"), "Challenge Success!");
    EXPECT_TRUE(w.isShown("ChallengeSuccessIQShowObj"));
    // The score is counted up over time, so it is read only after this wait.
    w.seconds(2.2);
    EXPECT_EQ(g.IQCount, 17);
    EXPECT_EQ(w.shownText("ChallengeSuccessIQCountText"), "17");
    EXPECT_EQ(w.storedInt("IQCount"), 17);
    // Passing a challenge turns the stored kind over: the next special level is a reward.
    EXPECT_EQ(w.storedInt("specialLevelIsReward"), 1);
}

TEST(SuccessPanel, TheStarGiftFliesItsStarsInAndLoadsTheNextLevel) {
    // With every box owned the gift can only be stars, so no draw has to be scripted.
    WorldRig w(WorldRig::mainScene(Seed(6, 1, 1, 2, true)));
    Game& g = w.game();
    PassAndSettle(w);
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(0.6);
    const int before = g.starCount;
    const int gift = g.getStarCount;
    tb::GameObject* area = w.world().findAny("GiftArea");
    // The area has children of its own. Their number is taken before the tap so that the flying
    // stars can be told apart, and so that their removal can be checked at the end.
    const int own = static_cast<int>(area->children().size());
    const tb::Vec3 end = w.world()
                             .findAny("StarIcon")
                             ->transform()
                             .position();  // before the counter starts to pulse
    ASSERT_TRUE(w.tap("GetStarGiftBtn"));
    EXPECT_EQ(static_cast<int>(area->children().size()), own + gift);
    // Stops 0.05 s short of the payment: the stars sit on the counter at 1.55 s, the count rises
    // by 1.6 s, and the next level is loaded by 2.1 s.
    w.seconds(1.55);
    // Every star has reached the counter and is shrinking into it.
    for (tb::GameObject* c : area->children())
        if (c->name() == "StarObjInUI") {
            EXPECT_NEAR(c->transform().position().x, end.x, 0.5f);
            EXPECT_NEAR(c->transform().position().y, end.y, 0.5f);
        }
    w.seconds(0.05);
    EXPECT_EQ(g.starCount, before + gift);
    EXPECT_TRUE(w.isShown("ChallengeSuccessUI"));
    w.seconds(0.5);
    EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
    EXPECT_EQ(g.UIShowLevelCount, 7);
    EXPECT_EQ(static_cast<int>(area->children().size()), own) << "the flown stars are gone";
}

TEST(SuccessPanel, NoThanksLoadsTheNextLevelAndAVideoNotReadySaysSo) {
    WorldRig w(WorldRig::mainScene(Seed(6, 1, 1, 2)));
    Game& g = w.game();
    PassAndSettle(w);
    // 0.5 is well above the one-in-a-hundred chance of stars, and index 0 is the SpeakerBox, the
    // key checked at the end.
    w.world().random().script({0.5, 0});
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(0.6);
    ASSERT_TRUE(w.tap("VideoGetGiftBtn"));
    EXPECT_TRUE(w.isShown("VideoTipsUI"));
    EXPECT_EQ(w.shownText("VideoTipsText"), "Video not ready!");
    EXPECT_TRUE(w.isShown("ChallengeSuccessUI")) << "the panel stays as it was";
    w.seconds(1.05);
    EXPECT_FALSE(w.isShown("VideoTipsUI"));
    // The waits since the opening add up to 0.6 + 1.05 + 1.0 = 2.65 s, past the 2.5 s at which No
    // thanks appears.
    w.seconds(1.0);
    ASSERT_TRUE(w.tap("NoThanksBtn"));
    EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
    EXPECT_EQ(g.UIShowLevelCount, 7);
    EXPECT_EQ(w.storedInt("hasSpeakerBox", 0), 0);
}

// ---- Earned rewards by placement ----

TEST(Rewards, SkipOnLevelNineLoadsTenAndStoresIt) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 9}, {"playTimes", 8}}}));
    Game& g = w.game();
    // A skip is not a pass: stars, task progress and the special level's kind must come out
    // unchanged, while the level and playTimes each go up by one.
    const int stars = g.starCount, task = g.task1CompleteLevelCount;
    w.earnReward(static_cast<int>(AdPlacement::Skip));
    EXPECT_EQ(g.UIShowLevelCount, 10);
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 10);
    EXPECT_EQ(w.storedInt("playTimes"), 9);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 10");
    EXPECT_EQ(g.starCount, stars);
    EXPECT_EQ(g.task1CompleteLevelCount, task);
    EXPECT_EQ(g.specialLevelIsReward, 1);
}

TEST(Rewards, NullGrantsNothing) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 9}}}));
    Game& g = w.game();
    // Loading a level starts the music, so an unchanged count of "bgm" shows that nothing was
    // loaded.
    const int plays = w.audio().count("bgm");
    w.earnReward(static_cast<int>(AdPlacement::Null));
    w.earnReward(7);
    EXPECT_EQ(g.UIShowLevelCount, 9);
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 9);
    EXPECT_EQ(w.audio().count("bgm"), plays) << "no level was loaded";
}

TEST(Rewards, UnlockStartsTheRandomUnlockWithoutALoad) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"hasSkin", 2}}}));
    Game& g = w.game();
    // Opening the skin panel first gives the count of locked boxes, 8, from which the unlock takes
    // one.
    ASSERT_TRUE(w.tap("SkinBtn"));
    EXPECT_EQ(g.notUnlockTpyeCount, 8);
    const int plays = w.audio().count("bgm");
    w.earnReward(static_cast<int>(AdPlacement::Unlock));
    EXPECT_EQ(g.runningSequenceCount("RandomGetBox"), 1);
    w.seconds(2.1);
    EXPECT_EQ(g.notUnlockTpyeCount, 7);
    EXPECT_EQ(w.audio().count("bgm"), plays);
}

TEST(Rewards, GetGiftGrantsTheOfferedBoxAndMarksItOwned) {
    // Only the GrassBox is missing: the gift can offer nothing else.
    StoreSeed seed = Seed(6, 1, 1, 2, true);
    // The later entry for the same key wins, so this 0 overrides the 1 that Seed wrote.
    seed.ints.push_back({"hasGrassBox", 0});
    WorldRig w(WorldRig::mainScene(seed));
    Game& g = w.game();
    PassAndSettle(w);
    // Only the choice against stars needs a script. With one box left, the pick falls on it
    // whatever is drawn.
    w.world().random().script({0.5});
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    ASSERT_TRUE(w.isShown("GiftGrassBox"));
    w.earnReward(static_cast<int>(AdPlacement::GetGift));
    EXPECT_EQ(w.storedInt("hasGrassBox"), 1);
    EXPECT_EQ(g.hasGrassBox, 1);
    EXPECT_EQ(w.storedText("currentPlayerTypeID"), "GrassBox");
    EXPECT_TRUE(w.player().GrassBoxTypeObj->shown());
    EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
    EXPECT_EQ(g.UIShowLevelCount, 7);
    // The mend: the gift entry is owned at once, so the same box is not offered again.
    EXPECT_TRUE(g.playerTypeGifts.back()->hasGetType);
    EXPECT_FALSE(g.GiftTypeAvaliable());

    // 12 is the next special level after 6. With the last box now owned, its gift has to fall back
    // to stars.
    g.UIShowLevelCount = 12;
    g.LoadLevel(12);
    w.frames(1);
    PassAndSettle(w);
    // Scripted after the pass, so that draws made during the pass cannot use these values up. No
    // box is left to pick, so 25 goes to the number of stars.
    w.world().random().script({0.5, 25});
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    EXPECT_TRUE(w.isShown("GiftStar"));
    EXPECT_EQ(ShownGifts(g), 0);
}

// The mend: the level a skip by video leads to is played without the loss panel over it.
TEST(Rewards, ASkipFromTheLossPanelClosesItAndKeepsTheChallengeKind) {
    WorldRig w(WorldRig::mainScene(Seed(12, 0, 1, 2)));
    Game& g = w.game();
    const std::string roll = w.movesEndingIn('M');
    // A single swipe is enough to set the challenge going; the rest of the path is not played, so
    // the level stays unsolved.
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    // The clock starts from 20 s, so this wait outlasts it and brings up the loss panel.
    w.seconds(21.5);
    ASSERT_TRUE(w.isShown("ChallengeLossUI"));
    w.earnReward(static_cast<int>(AdPlacement::Skip));
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    EXPECT_EQ(g.UIShowLevelCount, 13);
    // Only a passed challenge turns the kind to 1. A skipped one leaves it at 0, so the next
    // special level is a challenge again.
    EXPECT_EQ(g.specialLevelIsReward, 0);
    EXPECT_TRUE(MyData::CanTouch);
}
