// End to end on the test ad network with the real analytics kit: a rewarded video for a
// placement, watched or skipped, an interstitial over a paused game, and the remote interval
// served over HTTP changing the pacing.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/PlayerControl.h"
#include "kits/analytics_log.h"
#include "kits/curl_web.h"
#include "platform/ui.h"
#include "tests/support/kits_rig.h"
#include "tests/support/loopback_server.h"

using namespace tb;

namespace {

struct Rig {
    explicit Rig(AdKits::Config c = {})
        : kits((c.kits.analytics = &analytics, c)), world(kits.options()) {}
    AnalyticsLog analytics;
    AdKits kits;
    WorldRig world;

    // The analytics file's design and ad lines as short texts, the same form the recording
    // kit uses (the level lines of the funnel are not looked at here).
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        std::ifstream in(analytics.logPath());
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            EXPECT_TRUE(j.contains("time"));
            if (j["kind"] == "design")
                out.push_back(j["name"]);
            else if (j["kind"] == "ad")
                out.push_back(j["action"].get<std::string>() + " " + j["type"].get<std::string>() +
                              " " + j["network"].get<std::string>() + " " +
                              j["placement"].get<std::string>());
        }
        return out;
    }
};

// Frames until the analytics fetch has ended, waiting in real time for the loopback server (a
// loaded machine may take a while to answer); false after the limit.
bool fetchEnds(WorldRig& r, const AnalyticsLog& analytics, double limitSeconds = 20.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    r.frames(1);  // the start-up begins the fetch
    while (analytics.fetching()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        r.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the receiver saw each time the earned reward was raised.
struct Receiver {
    std::vector<AdPlacement> seen;
    void listen(Ads& ads) {
        ads.OnUserEarnedRewardEvent.add(
            [this] { seen.push_back(Ads::instance->currentAdPlacement); }, this);
    }
};

TEST(RewardedEndToEnd, AWatchedVideoRewardsItsPlacementOnce) {
    Rig rig;
    WorldRig& r = rig.world;
    SettleAds(r);
    Ads& ads = r.ads();
    Receiver receiver;
    receiver.listen(ads);

    // The calling order of every video button.
    ASSERT_TRUE(ads.HasRewardedAd());
    ads.currentAdPlacement = AdPlacement::Unlock;
    ads.ShowRewardedAd();
    ASSERT_EQ(rig.kits.network.showing(), TestAdNetwork::Showing::Rewarded);

    // The game is paused under the overlay: game time stops, swipes do nothing.
    const std::int64_t gameTime = r.world().timeMicros();
    r.seconds(2.1);
    EXPECT_TRUE(r.world().paused());
    EXPECT_EQ(r.world().timeMicros(), gameTime);
    auto* countdown = r.world().findAny("TestAdCountdown")->getComponent<Text>();
    EXPECT_EQ(countdown->text, "3");
    PlayerControl* pc = PlayerControl::instance;
    ASSERT_NE(pc, nullptr);
    Vec3 before = pc->transform().position();
    r.world().input().swipe(SwipeDirection::Right);
    r.frames(3);
    EXPECT_TRUE(receiver.seen.empty());

    r.seconds(3.0);
    EXPECT_EQ(countdown->text, "Reward earned");
    ASSERT_EQ(receiver.seen, (std::vector<AdPlacement>{AdPlacement::Unlock}));
    GameObject* close = r.world().findAny("TestAdCloseBtn");
    ASSERT_TRUE(r.tapButton(*close));
    SettleAds(r);
    EXPECT_EQ(rig.kits.network.showing(), TestAdNetwork::Showing::None);
    EXPECT_FALSE(r.world().paused());
    EXPECT_EQ(receiver.seen.size(), 1u);
    r.frames(30);
    EXPECT_EQ(pc->transform().position(), before);  // the swipe under the ad was dropped
    EXPECT_TRUE(ads.rewardedAd1->isLoaded());       // the close asked for the next video

    // In the file, after the start-up's events: the whole road of the video.
    std::vector<std::string> lines = rig.lines();
    // The request was made before the placement was set, so it still carries the old one.
    auto from = std::find(lines.begin(), lines.end(), "Request RewardedVideo Admob Null");
    ASSERT_NE(from, lines.end());
    EXPECT_EQ(
        std::vector<std::string>(from, lines.end()),
        (std::vector<std::string>{
            "Request RewardedVideo Admob Null", "Show RewardedVideo Admob Unlock", "start_reward",
            "Show RewardedVideo Admob Unlock", "complete_reward",
            "RewardReceived RewardedVideo Admob Unlock", "Loaded RewardedVideo Admob Unlock"}));
    EXPECT_EQ(lines.front(), "login");
}

TEST(RewardedEndToEnd, ClosingEarlyEarnsNothing) {
    Rig rig;
    WorldRig& r = rig.world;
    SettleAds(r);
    Ads& ads = r.ads();
    Receiver receiver;
    receiver.listen(ads);
    ads.currentAdPlacement = AdPlacement::Skip;
    ASSERT_TRUE(ads.HasRewardedAd());
    ads.ShowRewardedAd();
    r.seconds(4.0);
    ASSERT_TRUE(r.tapButton(*r.world().findAny("TestAdCloseBtn")));
    r.seconds(3.0);
    EXPECT_TRUE(receiver.seen.empty());
    std::vector<std::string> lines = rig.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "complete_reward"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "start_reward"), 1);
}

TEST(RewardedEndToEnd, AnInterstitialPausesTheGameAndItsCloseRestoresTheTimeScale) {
    Rig rig;
    WorldRig& r = rig.world;
    SettleAds(r);
    Ads& ads = r.ads();
    ads.adsRate = 0;
    r.world().setTimeScale(0.5f);  // whatever the game had: the close sets 1
    ASSERT_TRUE(ads.HasInterstitialAd());
    ads.ShowInterstitialAd();
    GameObject* close = r.world().findAny("TestAdCloseBtn");
    ASSERT_NE(close, nullptr);
    r.seconds(1.9);
    EXPECT_FALSE(close->shown());  // the close button comes after 2 s
    EXPECT_FALSE(r.tapButton(*close));
    r.seconds(0.2);
    EXPECT_TRUE(close->shown());
    ASSERT_TRUE(r.tapButton(*close));
    SettleAds(r);
    EXPECT_FALSE(r.world().paused());
    EXPECT_FLOAT_EQ(r.world().timeScale(), 1.0f);
    std::vector<std::string> lines = rig.lines();
    auto show = std::find(lines.begin(), lines.end(), "Show Interstitial Admob Null");
    ASSERT_NE(show, lines.end());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Show Interstitial Admob Null"), 2);
}

TEST(RewardedEndToEnd, TheRemoteIntervalServedOverHttpChangesThePacing) {
    struct Case {
        std::string body;
        int adsRate;
    };
    const Case cases[] = {
        {R"({"adsRate":"45"})", 45}, {R"({"adsRate":"4.5"})", 60}, {R"({"adsRate":""})", 60},
        {R"({"other":"1"})", 60},    {R"(not json)", 60},
    };
    for (const Case& c : cases) {
        LoopbackServer server;
        server.on("/config", LoopbackReply::answer(c.body));
        CurlWeb web;
        AdKits::Config config;
        config.web = &web;
        config.settings = {{"analyticsConfigURL", server.url("/config")},
                           {"netTimeURL", LoopbackServer::closedPortUrl("/time")}};
        Rig rig(config);
        WorldRig& r = rig.world;
        ASSERT_TRUE(fetchEnds(r, rig.analytics)) << c.body;
        SettleAds(r);
        EXPECT_EQ(r.ads().adsRate, c.adsRate) << c.body;
        // 50 s after start-up passes a 45 s interval but not the start value of 60 s.
        r.device().advanceSeconds(50);
        EXPECT_EQ(r.ads().HasInterstitialAd(), c.adsRate == 45) << c.body;
    }
}

TEST(RewardedEndToEnd, TheCachedIntervalServesWhenTheFetchFails) {
    LoopbackServer server;
    server.on("/config", LoopbackReply::answer(R"({"adsRate":"45"})"));
    CurlWeb web;
    AdKits::Config config;
    config.web = &web;
    config.settings = {{"analyticsConfigURL", server.url("/config")},
                       {"netTimeURL", LoopbackServer::closedPortUrl("/time")}};
    Rig rig(config);
    ASSERT_TRUE(fetchEnds(rig.world, rig.analytics));
    ASSERT_EQ(rig.world.ads().adsRate, 45);
    // The next start finds the server failing: the cached copy still gives 45.
    server.on("/config", LoopbackReply::answer("", 500));
    rig.world.reopen();
    ASSERT_TRUE(fetchEnds(rig.world, rig.analytics));
    SettleAds(rig.world);
    EXPECT_EQ(rig.world.ads().adsRate, 45);
}

}  // namespace
