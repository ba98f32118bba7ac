// The rewarded skip of the gold mode on the test ad network: the skip button after its
// seconds, a video watched to the end, the next level without gold.
#include <gtest/gtest.h>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "kits/test_ad_network.h"
#include "services/Ads.h"
#include "tests/support/gold_world.h"

using namespace tb;
using tbtest::GoldWorld;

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
    GoldWorld::Options o;
    o.ads = &network;
    o.store = [](Store& s) {
        s.setInt(GameControl::kLevelKey, 5);
        s.setInt(GameControl::kGoldKey, 240);
    };
    GoldWorld w(o);
    GameControl& c = w.control();
    ASSERT_NE(Ads::instance, nullptr);
    Ads::instance->ShowSkipBtnTime = 4;
    w.Seconds(3.5);
    EXPECT_FALSE(w.world().findAny("HomeUISkipBtn")->shown());
    w.Seconds(1.0);
    ASSERT_TRUE(w.world().findAny("HomeUISkipBtn")->shown());

    ASSERT_TRUE(w.Tap("HomeUISkipBtn"));
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
    ASSERT_EQ(network.showing(), TestAdNetwork::Showing::Rewarded);
    EXPECT_FALSE(w.world().findAny("HomeUISkipBtn")->shown());
    w.Seconds(settings.rewardedSeconds + 0.5);
    // Earned: the next board is up under the video already.
    EXPECT_EQ(c.UIShowLevelCount, 6);
    EXPECT_EQ(w.Text("LevelCount"), "Level 6");
    EXPECT_EQ(MyData::CurrentLevelCount, 6);
    EXPECT_EQ(MyData::GoldCount, 240);
    EXPECT_EQ(w.Text("GoldCount"), "240");
    EXPECT_EQ(MyData::PlayTimes, 1);
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 6);
    EXPECT_EQ(w.store().getInt(GameControl::kGoldKey), 240);

    GameObject* close = w.world().findAny("TestAdCloseBtn");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(w.headless().tapButton(*close));
    w.Frames(2);
    EXPECT_EQ(network.showing(), TestAdNetwork::Showing::None);
    EXPECT_FALSE(w.world().paused());
    EXPECT_EQ(c.UIShowLevelCount, 6);  // one reward, one level
}

TEST(GoldSkip, WithoutAVideoTheSkipButtonDoesNothing) {
    GoldWorld w;  // the no-ads build: no video is ever ready
    GameControl& c = w.control();
    c.ShowHomeUISkipBtn();
    w.Frames(1);
    ASSERT_TRUE(w.Tap("HomeUISkipBtn"));
    EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
    EXPECT_TRUE(w.world().findAny("HomeUISkipBtn")->shown());
    EXPECT_EQ(c.UIShowLevelCount, 1);
    // A reward for another placement is not a skip.
    Ads::instance->currentAdPlacement = AdPlacement::Unlock;
    c.OnSuccessRewarded();
    EXPECT_EQ(c.UIShowLevelCount, 1);
}
