// The rewarded skip of the gold mode on the test ad network: the skip button after its
// seconds, a video watched to the end, the next level without gold.
#include <gtest/gtest.h>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "kits/test_ad_network.h"
#include "services/Ads.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

// Ads on for the worlds built while it lives.
struct AdsBuild {
    AdsBuild() { GameData::build.isNoAdPackage = false; }
    ~AdsBuild() { GameData::build = GameData::BuiltWith(); }
};

}  // namespace

TEST(GoldSkip, AVideoWatchedOnLevelFiveMovesOnToLevelSixAndPaysNothing) {
    AdsBuild adsOn;
    TestAdNetworkSettings settings;
    settings.loadDelaySeconds = 0;
    TestAdNetwork network(settings);
    WorldRig::Options o = WorldRig::goldScene();
    o.kits.ads = &network;
    o.store.fill = [](Store& s) {
        s.setInt(GameControl::kLevelKey, 5);
        s.setInt(GameControl::kGoldKey, 240);
    };
    WorldRig w(o);
    GameControl& c = w.control();
    ASSERT_NE(Ads::instance, nullptr);
    Ads::instance->ShowSkipBtnTime = 4;
    w.seconds(3.5);
    EXPECT_FALSE(w.world().findAny("HomeUISkipBtn")->shown());
    w.seconds(1.0);
    ASSERT_TRUE(w.world().findAny("HomeUISkipBtn")->shown());

    ASSERT_TRUE(w.tap("HomeUISkipBtn"));
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
    ASSERT_EQ(network.showing(), TestAdNetwork::Showing::Rewarded);
    EXPECT_FALSE(w.world().findAny("HomeUISkipBtn")->shown());
    w.seconds(settings.rewardedSeconds + 0.5);
    // Earned: the next board is up under the video already.
    EXPECT_EQ(c.UIShowLevelCount, 6);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 6");
    EXPECT_EQ(MyData::CurrentLevelCount, 6);
    EXPECT_EQ(MyData::GoldCount, 240);
    EXPECT_EQ(w.labelText("GoldCount"), "240");
    EXPECT_EQ(MyData::PlayTimes, 1);
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 6);
    EXPECT_EQ(w.store().getInt(GameControl::kGoldKey), 240);

    GameObject* close = w.world().findAny("TestAdCloseBtn");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(w.tapButton(*close));
    w.frames(2);
    EXPECT_EQ(network.showing(), TestAdNetwork::Showing::None);
    EXPECT_FALSE(w.world().paused());
    EXPECT_EQ(c.UIShowLevelCount, 6);  // one reward, one level
}

TEST(GoldSkip, WithoutAVideoTheSkipButtonDoesNothing) {
    WorldRig w(WorldRig::goldScene());  // the no-ads build: no video is ever ready
    GameControl& c = w.control();
    c.ShowHomeUISkipBtn();
    w.frames(1);
    ASSERT_TRUE(w.tap("HomeUISkipBtn"));
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
    EXPECT_TRUE(w.world().findAny("HomeUISkipBtn")->shown());
    EXPECT_EQ(c.UIShowLevelCount, 1);
    // A reward for another placement is not a skip.
    Ads::instance->currentAdPlacement = AdPlacement::Unlock;
    c.OnSuccessRewarded();
    EXPECT_EQ(c.UIShowLevelCount, 1);
}
