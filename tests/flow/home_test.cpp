// The home screen's buttons and prompts on the real main scene: the skip-button timer, rate or
// share from level 8 on, the taps on the home buttons and the rate panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/Game.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "kits/review_card.h"
#include "kits/share_social.h"
#include "kits/sqlite_store.h"
#include "services/Ads.h"
#include "services/MyAds.h"
#include "tests/support/kits_rig.h"

using namespace tb;

namespace {

// Seconds on the level at which the skip check found no video (the count fell back by 10).
std::vector<int> ChecksWithoutVideo(WorldRig& w, int seconds) {
    std::vector<int> at;
    int last = w.game().playSeconds;
    for (int s = 1; s <= seconds; ++s) {
        w.seconds(1.0);
        if (w.game().playSeconds < last) at.push_back(s);
        last = w.game().playSeconds;
    }
    return at;
}

}  // namespace

TEST(SkipButton, WithNoVideoReadyTheCheckComesAgainEveryTenSeconds) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 5}}, {}, {}}));
    EXPECT_EQ(ChecksWithoutVideo(w, 85), (std::vector<int>{60, 70, 80}));
    EXPECT_FALSE(w.isShown("HomeUISkipBtn"));
}

TEST(SkipButton, OneTimerCountsTheSecondsOnALevelAcrossFalls) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 5}}, {}, {}}));
    Game& g = w.game();
    w.seconds(20.0);
    EXPECT_NEAR(g.playSeconds, 20, 1);

    // A fall reloads the same level: the count goes on, one second at a time.
    const std::string fall = w.movesEndingIn('F');
    ASSERT_FALSE(fall.empty());
    const int loadsBefore = g.runningSequenceCount("ChechIfShouldShowSkipBtn");
    ASSERT_EQ(loadsBefore, 1);
    const int line = g.CurrentloadLevelCount;
    ASSERT_TRUE(w.swipe(fall));
    ASSERT_TRUE(
        w.runUntil([&] { return g.runningSequenceCount("ChechIfShouldShowSkipBtn") == 2; }));
    EXPECT_EQ(g.CurrentloadLevelCount, line);
    const int atReload = g.playSeconds;
    EXPECT_GE(atReload, 20);
    w.seconds(1.5);
    EXPECT_EQ(g.runningSequenceCount("ChechIfShouldShowSkipBtn"), 1);  // the old one has ended
    const int before = g.playSeconds;
    w.seconds(10.0);
    EXPECT_NEAR(g.playSeconds - before, 10, 1);

    // The check comes after 60 s on the level in all, however often the block fell.
    const int secondsOnLevel = g.playSeconds;
    const std::vector<int> checks = ChecksWithoutVideo(w, 70 - secondsOnLevel);
    ASSERT_FALSE(checks.empty());
    EXPECT_NEAR(secondsOnLevel + checks.front(), 60, 1);

    // A new level counts from 0.
    g.UIShowLevelCount = 6;
    g.LoadLevel(6);
    EXPECT_EQ(g.playSeconds, 0);
    w.seconds(3.2);
    EXPECT_EQ(g.playSeconds, 3);
}

TEST(HomeButtons, FromLevel8OnEachLoadShowsRateOrShareHalfAndHalf) {
    for (int level : {1, 7}) {
        WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", level}}, {}, {}}));
        EXPECT_FALSE(w.isShown("HomeUIRateBtn")) << level;
        EXPECT_FALSE(w.isShown("HomeUIShareBtn")) << level;
    }
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 8}}, {}, {}}, 1234));
    Game& g = w.game();
    int shares = 0;
    const int loads = 400;
    for (int i = 0; i < loads; ++i) {
        g.LoadLevel(g.UIShowLevelCount);
        const bool share = w.isShown("HomeUIShareBtn"), rate = w.isShown("HomeUIRateBtn");
        ASSERT_NE(share, rate);
        ASSERT_FALSE(w.isShown("HomeUISkipBtn"));
        shares += share;
    }
    EXPECT_GT(shares, loads * 4 / 10);
    EXPECT_LT(shares, loads * 6 / 10);
}

TEST(HomeButtons, TheTapsOfRateShareSkipAndTheRatePanel) {
    std::string copied;
    tb::ClipboardSocial social([&copied](const std::string& text) {
        copied = text;
        return true;
    });
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"UIShowLevelCount", 9}}, {}, [&social](tb::WorldRig::Options& o) {
                      o.kits.social = &social;
                  }}));
    Game& g = w.game();
    auto& opened = w.device().openedUrls();
    ASSERT_FALSE(ConstData::storeURL.empty());

    // Rate: the store page, the button gone till the next load, and "hasClickRate" stored.
    while (!w.isShown("HomeUIRateBtn")) g.LoadLevel(g.UIShowLevelCount);
    ASSERT_TRUE(w.tap("HomeUIRateBtn"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.back(), ConstData::storeURL);
    EXPECT_FALSE(w.isShown("HomeUIRateBtn"));
    EXPECT_EQ(w.storedInt("hasClickRate"), 1);

    while (!w.isShown("HomeUIShareBtn")) g.LoadLevel(g.UIShowLevelCount);
    ASSERT_TRUE(w.tap("HomeUIShareBtn"));
    EXPECT_FALSE(w.isShown("HomeUIShareBtn"));
    EXPECT_EQ(social.lastShared(), ConstData::storeURL);

    // Skip with no video: the notice for a second, nothing else.
    w.world().findAny("HomeUISkipBtn")->show();
    ASSERT_TRUE(w.tap("HomeUISkipBtn"));
    EXPECT_TRUE(w.isShown("VideoTipsUI"));
    EXPECT_EQ(w.shownText("VideoTipsText"), "Video not ready!");
    EXPECT_TRUE(w.isShown("HomeUISkipBtn"));
    w.seconds(1.1);
    EXPECT_FALSE(w.isShown("VideoTipsUI"));
    EXPECT_EQ(g.UIShowLevelCount, 9);

    // The rate panel (the game never shows it by itself): rate, and later.
    w.store().setInt("hasClickRate", 0);
    w.world().findAny("RateUI")->show();
    ASSERT_TRUE(w.tap("RateBtn"));
    EXPECT_FALSE(w.isShown("RateUI"));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(w.storedInt("hasClickRate"), 1);
    w.world().findAny("RateUI")->show();
    ASSERT_TRUE(w.tap("CloseRateBtn"));
    EXPECT_FALSE(w.isShown("RateUI"));
    EXPECT_EQ(opened.size(), 2u);

    // The update button opens the store page too; the rank button only clicks.
    w.world().findAny("UpdateBtn")->show();
    ASSERT_TRUE(w.tap("UpdateBtn"));
    EXPECT_EQ(opened.size(), 3u);
    w.audio().clear();
    g.OnClickRankBtn();
    EXPECT_EQ(w.audio().clipNames(), std::vector<std::string>{"button"});
}

TEST(SkipButton, WithAVideoReadyItShowsAfterSixtySecondsOnTheLevelCountedAcrossFalls) {
    VideoReady video;
    WorldRig w(WorldRig::mainScene(StoreSeed{
        {{"UIShowLevelCount", 9}}, {}, [&video](tb::WorldRig::Options& o) { video.into(o); }}));
    Game& g = w.game();
    w.seconds(25.0);
    ASSERT_TRUE(w.isShown("HomeUIRateBtn") || w.isShown("HomeUIShareBtn"));
    const std::string fall = w.movesEndingIn('F');
    ASSERT_FALSE(fall.empty());
    ASSERT_TRUE(w.swipe(fall));
    ASSERT_TRUE(
        w.runUntil([&] { return g.runningSequenceCount("ChechIfShouldShowSkipBtn") == 2; }));
    const int onLevel = g.playSeconds;
    w.seconds(59.5 - onLevel);
    EXPECT_FALSE(w.isShown("HomeUISkipBtn"));
    w.seconds(1.0);
    EXPECT_TRUE(w.isShown("HomeUISkipBtn"));
    EXPECT_FALSE(w.isShown("HomeUIRateBtn"));
    EXPECT_FALSE(w.isShown("HomeUIShareBtn"));
    w.seconds(1.1);
    EXPECT_EQ(g.runningSequenceCount("ChechIfShouldShowSkipBtn"), 0);

    // A fall while it is up: the reload of the level puts it straight back, fall after fall.
    for (int again = 1; again <= 2; ++again) {
        ASSERT_TRUE(w.swipe(fall));  // back once the level has loaded again
        w.frames(1);
        EXPECT_TRUE(w.isShown("HomeUISkipBtn")) << "fall " << again;
        w.seconds(5.0);
        EXPECT_TRUE(w.isShown("HomeUISkipBtn")) << "fall " << again;
    }
}

namespace {

std::unique_ptr<WorldRig> WithSettings(HomeServer& server, const std::string& document,
                                       int level = 3) {
    server.serveSettings(document);
    return std::make_unique<WorldRig>(WorldRig::mainScene(
        StoreSeed{{{"UIShowLevelCount", level}}, {}, [&server](tb::WorldRig::Options& o) {
                      server.into(o);
                  }}));
}

}  // namespace

TEST(HomeButtons, UpdateAndMoreGamesShowThreeSecondsAfterStartExactlyAsTheSettingsAllow) {
    struct Case {
        const char* document;
        bool update, more;
    } cases[] = {
        {R"({"version": "0.1.0", "showUpdate": true, "showMore": true})", true, true},
        {R"({"version": "0.2.0", "showUpdate": true, "showMore": false})", false, false},
        {R"({"version": "0.1.0", "showUpdate": false, "showMore": true})", false, true},
        {R"({})", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        HomeServer server(DecemberDate(18));
        auto w = WithSettings(server, c.document);
        ASSERT_TRUE(server.waitForSettings(*w));
        ASSERT_EQ(w->device().appVersion(), "0.1.0");
        ASSERT_LT(w->world().time(), 2.5);
        w->seconds(2.8 - w->world().time());
        EXPECT_FALSE(w->isShown("UpdateBtn"));
        EXPECT_FALSE(w->isShown("MoreBtn"));
        w->seconds(0.3);
        EXPECT_EQ(w->isShown("UpdateBtn"), c.update);
        EXPECT_EQ(w->isShown("MoreBtn"), c.more);
    }
}

TEST(HomeButtons, MoreGamesBlocksSwipesAndOpensItsPanelWhoseCloseAllowsThemAgain) {
    HomeServer server(DecemberDate(18));
    auto w = WithSettings(server, R"({"showMore": true})");
    ASSERT_TRUE(server.waitForSettings(*w));
    w->seconds(3.2);
    ASSERT_TRUE(w->tap("MoreBtn"));
    EXPECT_FALSE(MyData::CanTouch);
    EXPECT_TRUE(w->isShown("MyMoreGamesUI"));
    ASSERT_TRUE(w->tap("CloseMoreGamesBtn"));
    EXPECT_FALSE(w->isShown("MyMoreGamesUI"));
    EXPECT_TRUE(MyData::CanTouch);
}

TEST(HomeButtons, TheRecordingBuildShowsNoneOfThem) {
    GameData::build.isRecordPackage = true;
    HomeServer server(DecemberDate(18));
    auto w =
        WithSettings(server, R"({"version": "0.1.0", "showUpdate": true, "showMore": true})", 9);
    GameData::build = GameData::BuiltWith();
    ASSERT_TRUE(server.waitForSettings(*w));
    w->seconds(70.0);
    for (const char* name :
         {"UpdateBtn", "MoreBtn", "HomeUIRateBtn", "HomeUIShareBtn", "HomeUISkipBtn"})
        EXPECT_FALSE(w->isShown(name)) << name;
    EXPECT_EQ(w->game().runningSequenceCount("ChechIfShouldShowSkipBtn"), 0);
}

TEST(ReviewPrompt, LevelsEightAndEighteenAskForAReviewAtEveryLoad) {
    for (int level : {7, 8, 9, 17, 18, 19}) {
        SCOPED_TRACE(level);
        tb::CardReview review;
        WorldRig w(WorldRig::mainScene(
            StoreSeed{{{"UIShowLevelCount", level}}, {}, [&review](tb::WorldRig::Options& o) {
                          o.services = [&review](tb::Services& s) { s.review = &review; };
                      }}));
        const bool asks = level == 8 || level == 18;
        for (int load = 0; load < 3; ++load) {
            if (load > 0) w.game().LoadLevel(level);  // a replay or a fall loads it again
            w.frames(3);
            EXPECT_EQ(review.card() != nullptr, asks) << "load " << load;
            if (review.card()) review.dismiss();
            w.frames(2);
        }
    }
}

// A skip by video loads the next level without the button, whose time there starts from 0:
// below level 8 (where no load shows rate or share) as well as above.
TEST(SkipButton, ASkipByVideoLoadsTheNextLevelWithoutTheButtonUntilItsTimeComes) {
    for (int level : {4, 9}) {
        SCOPED_TRACE(level);
        VideoReady video;
        WorldRig w(WorldRig::mainScene(
            StoreSeed{{{"UIShowLevelCount", level}}, {}, [&video](tb::WorldRig::Options& o) {
                          video.into(o);
                      }}));
        Game& g = w.game();
        w.seconds(60.5);
        ASSERT_TRUE(w.isShown("HomeUISkipBtn"));
        ASSERT_TRUE(w.tap("HomeUISkipBtn"));
        ASSERT_EQ(video.network.showing(), tb::TestAdNetwork::Showing::Rewarded);
        EXPECT_EQ(Ads::instance->currentAdPlacement, AdPlacement::Skip);
        w.seconds(5.3);  // the video runs to its end
        EXPECT_EQ(g.UIShowLevelCount, level + 1);
        EXPECT_EQ(w.storedInt("UIShowLevelCount"), level + 1);
        tb::GameObject* close = w.world().findAny("TestAdCloseBtn");
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(w.tapButton(*close));
        w.frames(3);
        EXPECT_FALSE(w.isShown("HomeUISkipBtn"));
        EXPECT_EQ(g.runningSequenceCount("ChechIfShouldShowSkipBtn"), 1);
        const double onLevel = g.playSeconds;
        w.seconds(59.5 - onLevel);
        EXPECT_FALSE(w.isShown("HomeUISkipBtn"));
        w.seconds(1.0);
        EXPECT_TRUE(w.isShown("HomeUISkipBtn"));
    }
}

// The more-games button blocks swipes only while its panel is shown: a panel that does not
// open (a later fetch of the remote settings turned it off) leaves them with the player.
TEST(HomeButtons, AMoreGamesPanelThatDoesNotOpenLeavesTheSwipes) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 3}}}));
    ASSERT_NE(Ads::instance, nullptr);
    Ads::instance->myAds->showMore = true;
    w.seconds(3.2);
    ASSERT_TRUE(w.isShown("MoreBtn"));
    Ads::instance->myAds->showMore = false;
    ASSERT_TRUE(w.tap("MoreBtn"));
    EXPECT_FALSE(w.isShown("MyMoreGamesUI"));
    EXPECT_TRUE(MyData::CanTouch);
    const tb::Vec3 at = w.player().transform().position();
    const std::string roll = w.movesEndingIn('M');
    ASSERT_FALSE(roll.empty());
    ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
    EXPECT_NE(w.player().transform().position(), at) << "the swipe moved the block";
}
