// The game flow's video offers with the no-ads flag cleared, on the test ad network: each video
// button plays a video and grants exactly its reward once the video has run to its end; a video
// closed early grants nothing; interstitials come after ordinary levels from the pass of level 7.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flow/shared/MyData.h"
#include "kits/test_ad_network.h"
#include "services/Ads.h"
#include "tests/support/kits_rig.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

namespace {

// The default box has no key here, so a store with none of these eight counts as 0 boxes owned.
const char* const kBoxKeys[] = {"hasSciBox",   "hasSpeakerBox", "hasColorBox", "hasIronBox",
                                "hasMoneyBox", "hasStoneBox",   "hasWoodBox",  "hasGrassBox"};

// The main scene built with ads on, a test network that fills at once and a recording
// analytics kit.
struct AdsOn {
    // Builds the scene with this object's network and analytics kit plugged in. The options
    // callback is assigned, so one already in the seed is replaced. It keeps a pointer to this
    // object, and the kits receive the addresses of its members.
    explicit AdsOn(StoreSeed seed) : network(quick()) {
        seed.options = [this](tb::WorldRig::Options& o) {
            o.kits.ads = &network;
            o.kits.analytics = &analytics;
        };
        w = std::make_unique<WorldRig>(WorldRig::mainScene(std::move(seed)));
        w->frames(10);  // the three ads load
    }
    // With no load delay an ad is ready within a few frames, which the ten frames of the
    // constructor and the five between two videos rely on. The other settings keep their defaults.
    static tb::TestAdNetworkSettings quick() {
        tb::TestAdNetworkSettings s;
        s.loadDelaySeconds = 0;
        return s;
    }
    // Returns false when the close button is missing or hidden, so a caller that asserts on it
    // also proves an ad was on screen. The three frames after the tap let the closing take effect
    // before the network is looked at again.
    bool closeAd() {
        tb::GameObject* close = w->world().findAny("TestAdCloseBtn");
        if (!close || !close->shownInTree()) return false;
        const bool hit = w->tapButton(*close);
        w->frames(3);
        return hit;
    }
    // A missing key reads as 0 and any positive value counts once, so the result runs from 0 to 8.
    int ownedBoxes() {
        int n = 0;
        for (const char* k : kBoxKeys) n += w->storedInt(k, 0) > 0 ? 1 : 0;
        return n;
    }

    // Members are built in this order and destroyed in reverse. The flag is therefore cleared and
    // both kits exist before the world is made, and the world goes first, while the kits it points
    // to are still alive.
    tb::BuildFlagScope flags{false};
    tb::TestAdNetwork network;
    tb::RecordingAnalytics analytics;
    std::unique_ptr<WorldRig> w;
};

// A reward of 1 makes the special level a reward level and 0 a challenge. One box is owned from
// the start, so the gift test compares with a count taken beforehand instead of with 0.
StoreSeed Special(int level, int reward) {
    return StoreSeed{{{"UIShowLevelCount", level},
                      {"specialLevelIsReward", reward},
                      {"hasSciBox", 1},
                      {"hasIQ", 2},
                      {"hasSkin", 2}}};
}

}  // namespace

TEST(AdsOnFlow, TheGiftVideoGrantsTheOfferedBoxOnceItHasPlayed) {
    AdsOn a(Special(6, 1));
    WorldRig& w = *a.w;
    Game& g = w.game();
    // Raises the pass directly without playing the level; the wait that follows gives the success
    // panel time to offer its gift button.
    w.player().PassLevelEvent.invoke();
    w.seconds(1.1);
    // Scripted before the gift is opened, so the draw made for the offer is known and the test can
    // name the box.
    w.world().random().script({0.5, 4});  // the StoneBox
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(0.6);
    const int owned = a.ownedBoxes();
    ASSERT_TRUE(w.tap("VideoGetGiftBtn"));
    EXPECT_FALSE(w.isShown("VideoTipsUI"));
    ASSERT_EQ(a.network.showing(), tb::TestAdNetwork::Showing::Rewarded);
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::GetGift);
    // The video lasts 5 s: at 3.0 s it is still playing, and 3.0 + 2.3 = 5.3 s is just past its
    // end.
    w.seconds(3.0);
    EXPECT_EQ(w.storedInt("hasStoneBox", 0), 0) << "nothing before the video's end";
    w.seconds(2.3);
    EXPECT_EQ(w.storedInt("hasStoneBox", 0), 1);
    EXPECT_EQ(a.ownedBoxes(), owned + 1);
    // The grant is complete while the ad is still on screen: the box is stored and chosen, the
    // panel is closed and level 6 has become 7. Closing the ad must add nothing to that.
    EXPECT_EQ(w.storedText("currentPlayerTypeID"), "StoneBox");
    EXPECT_FALSE(w.isShown("ChallengeSuccessUI"));
    EXPECT_EQ(g.UIShowLevelCount, 7);
    ASSERT_TRUE(a.closeAd());
    EXPECT_EQ(a.network.showing(), tb::TestAdNetwork::Showing::None);
    // A second of play after the close would reveal a reward granted twice.
    w.seconds(1.0);
    EXPECT_EQ(a.ownedBoxes(), owned + 1);
    EXPECT_TRUE(w.player().StoneBoxTypeObj->shown());
}

TEST(AdsOnFlow, TheUnlockVideoUnlocksOneBoxAndAnEarlyCloseNone) {
    AdsOn a(StoreSeed{{{"hasSkin", 2}}});
    WorldRig& w = *a.w;
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    // Nothing is owned but the default box, so all eight others are missing.
    ASSERT_EQ(g.notUnlockTpyeCount, 8);

    // Closed after 2 s of the 5: no reward.
    ASSERT_TRUE(w.tap("VideoUnlockBtn"));
    ASSERT_EQ(a.network.showing(), tb::TestAdNetwork::Showing::Rewarded);
    w.seconds(2.0);
    ASSERT_TRUE(a.closeAd());
    // 2 s watched and 3 s more reach the video's full length, so a timer left running after the
    // close would give its reward here.
    w.seconds(3.0);
    EXPECT_EQ(g.runningSequenceCount("RandomGetBox"), 0);
    EXPECT_EQ(g.notUnlockTpyeCount, 8);
    EXPECT_EQ(a.ownedBoxes(), 0);

    // Watched to the end: one box.
    w.frames(5);  // the next video loads
    ASSERT_TRUE(w.tap("VideoUnlockBtn"));
    ASSERT_EQ(a.network.showing(), tb::TestAdNetwork::Showing::Rewarded);
    // The reward starts the RandomGetBox sequence, ten picks 0.2 s apart. The 2.3 s after the
    // close cover those 2 s even if none of them ran behind the ad.
    w.seconds(5.3);
    ASSERT_TRUE(a.closeAd());
    w.seconds(2.3);
    EXPECT_EQ(g.notUnlockTpyeCount, 7);
    EXPECT_EQ(a.ownedBoxes(), 1);
    EXPECT_TRUE(w.isShown("SkinUI"));
}

TEST(AdsOnFlow, TheSkipVideoOfTheLossPanelComesAfterAReplayAndSkipsTheLevel) {
    AdsOn a(Special(12, 0));
    WorldRig& w = *a.w;
    Game& g = w.game();
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    // One legal roll is enough, since its only purpose is to start the 20 s clock; 21.2 s then
    // carry it past 0 to the loss panel.
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    w.seconds(21.2);
    ASSERT_TRUE(w.isShown("ChallengeLossUI"));
    EXPECT_FALSE(w.isShown("VideoSkipBtn")) << "no replay yet";
    ASSERT_TRUE(w.tap("ReplayBtn"));
    // The replay loads the same level, so the first move found before the loss is legal again. The
    // skip button needs this second loss, as it is hidden until a replay has been made.
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    w.seconds(21.2);
    ASSERT_TRUE(w.isShown("ChallengeLossUI"));
    ASSERT_TRUE(w.isShown("VideoSkipBtn"));

    // Read before the skip, because a skipped level also counts as one play.
    const int plays = w.storedInt("playTimes", 0);
    ASSERT_TRUE(w.tap("VideoSkipBtn"));
    ASSERT_EQ(a.network.showing(), tb::TestAdNetwork::Showing::Rewarded);
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
    w.seconds(5.3);
    EXPECT_EQ(g.UIShowLevelCount, 13);
    EXPECT_EQ(w.storedInt("UIShowLevelCount"), 13);
    EXPECT_EQ(w.storedInt("playTimes"), plays + 1);
    EXPECT_FALSE(w.isShown("ChallengeLossUI"));
    ASSERT_TRUE(a.closeAd());
    w.seconds(1.0);
    EXPECT_EQ(g.UIShowLevelCount, 13) << "one level for one video";
    EXPECT_EQ(g.specialLevelIsReward, 0);
    EXPECT_TRUE(MyData::CanTouch);
}

TEST(AdsOnFlow, InterstitialsFollowOrdinaryLevelsFromTheSeventhOn) {
    struct Case {
        int level;
        bool offered;
    };
    // Level 5 is ordinary but too early, 6 is a special level, and 7 and 9 are ordinary levels
    // late enough for an offer. Each case gets a world of its own, so no pass influences the next.
    const Case cases[] = {{5, false}, {6, false}, {7, true}, {9, true}};
    for (const Case& c : cases) {
        AdsOn a(StoreSeed{
            {{"UIShowLevelCount", c.level}, {"hasSciBox", 1}, {"hasIQ", 2}, {"hasSkin", 2}}});
        WorldRig& w = *a.w;
        Ads::instance->adsRate = 0;
        w.player().PassLevelEvent.invoke();
        w.seconds(1.1);
        EXPECT_EQ(a.network.showing() == tb::TestAdNetwork::Showing::Interstitial, c.offered)
            << "pass of level " << c.level;
        if (c.offered) {
            w.seconds(2.1);
            EXPECT_TRUE(a.closeAd());
        }
    }
}

// Next before the pass panel's fanfare ends the panel's show: the interstitial it would have
// offered does not open over the stars' flight or the next level.
TEST(AdsOnFlow, AQuickNextOffersNoInterstitialOfThatPass) {
    AdsOn a(StoreSeed{{{"UIShowLevelCount", 9}, {"hasSciBox", 1}, {"hasIQ", 2}, {"hasSkin", 2}}});
    WorldRig& w = *a.w;
    Ads::instance->adsRate = 0;
    ASSERT_TRUE(w.playCurrentLevel());
    // Next is tapped 0.3 s after the pass, well before the 1.1 s by which the test above finds the
    // interstitial open.
    w.seconds(0.3);
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    bool offered = false;
    // 150 frames are 2.5 s at 60 a second. The network is looked at after each one, so an ad that
    // opened only briefly would still be caught.
    for (int f = 0; f < 150; ++f) {
        w.frames(1);
        offered = offered || a.network.showing() == tb::TestAdNetwork::Showing::Interstitial;
    }
    EXPECT_FALSE(offered);
    EXPECT_EQ(w.game().UIShowLevelCount, 10);
    EXPECT_FALSE(w.isShown("PassLevelUI"));
}
