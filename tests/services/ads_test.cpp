// The ad manager on the real main scene: the tablet test, pacing, retries, the analytics
// events of each check, the no-ads build, and one manager across scene loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kits_rig.h"

using namespace tb;

namespace {

using Events = std::vector<std::string>;

// Runs the ad manager in a simulated world with a test ad network and recorded analytics, and
// checks what it loads, shows and reports. Most tests make the kits first, build the world from
// their options, and call SettleAds so that loads and retries finish before they look. Screen and
// device clock are set by hand, so size and pacing checks need no real waiting. The package flags
// are static and outlive a world, so the first test flips one within a block and then checks that
// a fresh world is back at the build's own values.
TEST(Ads, TheBuildSettingsAreTheFlagsStartValues) {
    EXPECT_EQ(GameData::BuiltWith().isNoAdPackage, TIPBOX_EXPECT_NO_AD_PACKAGE != 0);
    EXPECT_EQ(GameData::BuiltWith().isRecordPackage, TIPBOX_EXPECT_RECORD_PACKAGE != 0);
    {
        BuildFlagScope other(!GameData::BuiltWith().isNoAdPackage);
        AdKits::Config c;
        // Read after the scope object has flipped the flag, so that the kits and the world agree
        // on it.
        c.noAds = GameData::build.isNoAdPackage;
        AdKits kits(c);
        WorldRig rig(kits.options());
        EXPECT_EQ(GameData::isNoAdPackage, !GameData::BuiltWith().isNoAdPackage);
    }
    // A fresh world afterwards starts from the build's own values again.
    WorldRig::Options o;
    o.scene = buildMainScene;
    WorldRig hw(std::move(o));
    EXPECT_EQ(GameData::isNoAdPackage, GameData::BuiltWith().isNoAdPackage);
    EXPECT_EQ(GameData::isRecordPackage, GameData::BuiltWith().isRecordPackage);
}

TEST(Ads, TabletIsADiagonalOfSevenInchesOrMore) {
    struct Case {
        int w, h;
        float dpi;
        bool tablet;
    };
    // The size is the pixel diagonal divided by the dpi. A height of 0 makes the diagonal equal
    // the width, which gives an exact edge: 700 / 100 is 7.0 and counts as a tablet, 699 / 100 is
    // 6.99 and does not.
    const Case cases[] = {
        {1080, 1920, 440, false},                         // about 5.0 inches
        {1600, 2560, 320, true},                          // about 9.4
        {700, 0, 100, true},                              // exactly 7.0
        {699, 0, 100, false},     {1080, 1920, 0, true},  // no dpi: an infinite quotient
    };
    AdKits kits;
    WorldRig rig(kits.options());
    for (const Case& c : cases) {
        rig.device().setScreen(c.w, c.h, c.dpi);
        EXPECT_EQ(rig.ads().IsTabletDevice(), c.tablet) << c.w << "x" << c.h << " @ " << c.dpi;
    }
    // The cases cover both outcomes, so both the tablet and the phone message must have been
    // logged.
    EXPECT_TRUE(rig.log().contains("安卓平板"));
    EXPECT_TRUE(rig.log().contains("安卓手机"));
}

TEST(Ads, InterstitialsArePacedByAdsRateOnTheLocalClock) {
    AdKits kits;
    WorldRig rig(kits.options());
    SettleAds(rig);
    Ads& ads = rig.ads();
    ads.adsRate = 30;
    ASSERT_TRUE(ads.interstitialAd && ads.interstitialAd->isLoaded());

    rig.device().advanceSeconds(29);
    // Drops the events of the start-up loads, so the list below holds only what this one check
    // reports.
    kits.analytics.events.clear();
    EXPECT_FALSE(ads.HasInterstitialAd());
    // An ad is loaded but too early, so only the refusal is reported. The last word of the names
    // is the placement, not set here; the video test sets Skip and gets Skip.
    EXPECT_EQ(kits.analytics.events,
              (Events{"Request Interstitial Admob Null", "interstitial_refuse_show",
                      "FailedShow Interstitial Admob Null"}));

    rig.device().advanceSeconds(2);  // 31 s after start-up
    EXPECT_TRUE(ads.HasInterstitialAd());
    ads.ShowInterstitialAd();
    EXPECT_EQ(kits.network.showing(), TestAdNetwork::Showing::Interstitial);
    rig.seconds(2.1);
    GameObject* close = rig.world().findAny("TestAdCloseBtn");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(rig.tapButton(*close));
    SettleAds(rig);
    ASSERT_TRUE(ads.interstitialAd->isLoaded());  // the close asked for the next one

    // The interval starts again at the show.
    rig.device().advanceSeconds(29);
    // Refused although 2.1 s of rig time ran since the show: 29 + 2.1 would pass 30, so only the
    // device clock counts.
    EXPECT_FALSE(ads.HasInterstitialAd());
    // The limit is inclusive: 30 s elapsed at a rate of 30 is enough.
    rig.device().advanceSeconds(1);  // exactly 30 s passes
    EXPECT_TRUE(ads.HasInterstitialAd());
}

TEST(Ads, AdsRateZeroOffersEveryLoadedInterstitial) {
    AdKits kits;
    WorldRig rig(kits.options());
    SettleAds(rig);
    Ads& ads = rig.ads();
    // The device clock is never advanced in the loop, so a positive rate would refuse the second
    // turn.
    ads.adsRate = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ads.HasInterstitialAd()) << i;
        ads.ShowInterstitialAd();
        rig.seconds(2.1);
        ASSERT_TRUE(rig.tapButton(*rig.world().findAny("TestAdCloseBtn")));
        // Lets the load that follows the close finish; the next turn needs a loaded ad.
        SettleAds(rig);
    }
}

TEST(Ads, InterstitialCheckWithNothingLoadedReportsBothFailures) {
    AdKits::Config c;
    // Far more failures than the loads this test can make, so nothing ever loads.
    c.network.failLoads = 1000;
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    rig.ads().adsRate = 30;
    kits.analytics.events.clear();
    EXPECT_FALSE(rig.ads().HasInterstitialAd());
    // The check does not stop at the missing ad: it goes on to the pacing, which also refuses
    // because no time has passed at a rate of 30. Each reason is followed by its own FailedShow
    // event, hence two of them.
    EXPECT_EQ(kits.analytics.events,
              (Events{"Request Interstitial Admob Null", "interstitial_not_load",
                      "FailedShow Interstitial Admob Null", "interstitial_refuse_show",
                      "FailedShow Interstitial Admob Null"}));
}

TEST(Ads, FourFailedBannerLoadsMakeThreeRequestsAndAShowReusesTheView) {
    AdKits::Config c;
    c.network.failLoads = 1000;
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig, 20);
    Ads& ads = rig.ads();
    EXPECT_EQ(kits.network.bannersCreated(), 4);  // the first and three retries
    // The counters hold the retries left: they start at 3 and are used up here.
    EXPECT_EQ(ads.TryRequestBannerCount, 0);
    EXPECT_EQ(ads.TryRequestInterstitialCount, 0);
    EXPECT_EQ(ads.TryRequestRewardAd1Count, 0);
    int loads = kits.network.loadsRequested();
    // Banner, interstitial and rewarded video each make one first load and three retries: 3 x 4 =
    // 12.
    EXPECT_EQ(loads, 12);
    ASSERT_NE(ads.bannerView, nullptr);
    ads.ShowBanner();
    SettleAds(rig);
    EXPECT_EQ(kits.network.bannersCreated(), 4);  // the failed view is shown, no new request
    EXPECT_EQ(kits.network.loadsRequested(), loads);
    EXPECT_FALSE(kits.network.bannerVisible());
}

TEST(Ads, ALoadAfterFailuresRestoresTheRetries) {
    AdKits::Config c;
    c.network.failLoads = 2;  // the banner's first load and the interstitial's
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    // Each had used one retry, leaving 2; the successful second load puts the count back to 3.
    EXPECT_EQ(rig.ads().TryRequestBannerCount, 3);
    EXPECT_EQ(rig.ads().TryRequestInterstitialCount, 3);
    EXPECT_TRUE(kits.network.bannerVisible());
    EXPECT_TRUE(rig.ads().interstitialAd->isLoaded());
}

TEST(Ads, BannerHidesOnAPhoneAndStaysOnATablet) {
    AdKits kits;
    WorldRig rig(kits.options());
    SettleAds(rig);
    ASSERT_TRUE(kits.network.bannerVisible());
    // About 5.0 inches, a phone. The manager looks at the screen when HideBanner is called, so
    // changing it mid-run is enough.
    rig.device().setScreen(1080, 1920, 440);
    rig.ads().HideBanner();
    EXPECT_FALSE(kits.network.bannerVisible());
    rig.ads().ShowBanner();
    EXPECT_TRUE(kits.network.bannerVisible());
    rig.device().setScreen(1600, 2560, 320);
    // At about 9.4 inches the same call leaves the banner up.
    rig.ads().HideBanner();
    EXPECT_TRUE(kits.network.bannerVisible());
}

TEST(Ads, AVideoAskedForBeforeTheKitHasStartedIsNotReady) {
    AdKits::Config c;
    // Loads take a second and the test does not settle, so the check comes before any video is
    // there.
    c.network.loadDelaySeconds = 1;
    AdKits kits(c);
    WorldRig rig(kits.options());
    kits.analytics.events.clear();
    rig.ads().currentAdPlacement = AdPlacement::Skip;
    EXPECT_FALSE(rig.ads().HasRewardedAd());
    EXPECT_EQ(kits.analytics.events, (Events{"Request RewardedVideo Admob Skip", "reward_not_load",
                                             "FailedShow RewardedVideo Admob Skip"}));
    rig.ads().ShowRewardedAd();  // nothing to show: nothing happens
    rig.ads().ShowInterstitialAd();
    EXPECT_EQ(kits.network.showing(), TestAdNetwork::Showing::None);
}

TEST(Ads, TheNoAdsBuildAsksForNothingAndSendsNothing) {
    AdKits::Config c;
    c.noAds = true;
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    Ads& ads = rig.ads();
    EXPECT_TRUE(GameData::isNoAdPackage);
    EXPECT_FALSE(kits.network.initialized());
    EXPECT_EQ(kits.network.loadsRequested(), 0);
    kits.analytics.events.clear();
    EXPECT_FALSE(ads.HasRewardedAd());
    EXPECT_FALSE(ads.HasInterstitialAd());
    EXPECT_FALSE(ads.ShouldShowAds());
    ads.ShowBanner();
    ads.HideBanner();
    ads.ShowRewardedAd();
    // Not even a refusal is reported: the checks return before they touch the analytics.
    EXPECT_TRUE(kits.analytics.events.empty());
    // No view was ever made, so ShowBanner and HideBanner above also had to cope with a null one.
    EXPECT_EQ(ads.bannerView, nullptr);
    EXPECT_EQ(kits.network.bannersCreated(), 0);
}

TEST(Ads, OneManagerAcrossSceneLoadsAndASecondOneRemovesItself) {
    AdKits kits;
    WorldRig rig(kits.options());
    SettleAds(rig);
    // Kept to compare identity: after the load and after the second manager, instance must still
    // be this object.
    Ads* first = Ads::instance;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().keepAcrossLoads());
    // The manager's own handler and the controller's reward receiver.
    EXPECT_EQ(first->OnUserEarnedRewardEvent.size(), 2u);
    ASSERT_TRUE(rig.world().loadScene(kMainSceneName));
    SettleAds(rig);
    EXPECT_EQ(Ads::instance, first);
    // The old scene's controller has to take its handler off when it goes; otherwise the count
    // would be 3 and a reward would be given twice.
    EXPECT_EQ(first->OnUserEarnedRewardEvent.size(), 2u);  // the new controller's, not both

    // A second manager removes its object as it is made (outside a frame: at once).
    rig.world().createObject("AdsManager").addComponent<Ads>();
    SettleAds(rig, 1);
    EXPECT_EQ(Ads::instance, first);
    int managers = 0;
    for (GameObject* root : rig.world().roots())
        if (root->getComponent<Ads>()) ++managers;
    EXPECT_EQ(managers, 1);
}

TEST(Ads, RemoteAdsRateIsReadAsAWholeNumberOrLeft) {
    struct Case {
        std::optional<std::string> remote;
        int expected;
    };
    // The whole text must be a number: 4.5 and 45s are left alone, not cut to 4 or 45. 99999999999
    // does not fit an int and also leaves 60, while a negative number is taken as it stands.
    const Case cases[] = {
        {"45", 45}, {"4.5", 60},         {"", 60}, {std::nullopt, 60}, {"45s", 60},
        {"-5", -5}, {"99999999999", 60},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that a rate taken in one, such as 45, is not the start
        // value of the next.
        AdKits kits;
        WorldRig rig(kits.options());
        SettleAds(rig, 1);
        ASSERT_EQ(rig.ads().adsRate, 60);  // the scene's start value
        // Clearing first makes the missing case a key that is absent, which differs from the case
        // with an empty text.
        kits.analytics.remote.clear();
        if (c.remote) kits.analytics.remote["adsRate"] = *c.remote;
        // Fires the update by hand; the manager reads the rate in its handler, so the values must
        // be in place before.
        kits.analytics.updated.invoke();
        EXPECT_EQ(rig.ads().adsRate, c.expected) << (c.remote ? *c.remote : "(missing)");
    }
}

}  // namespace
