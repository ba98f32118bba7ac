// The IQ panel and the home screen drawn by the real renderer offscreen at 540 x 960, checked
// where the day cards and the claim buttons must show their colours. With TIPBOX_HOME_SHOTS set
// to a folder the pictures are written there (docs/ holds the ones we looked at).
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "flow/Game.h"
#include "frontends/desktop/desktop.h"
#include "kits/sqlite_store.h"
#include "tests/support/kits_rig.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/temp_dir.h"
#include "time/MyDailyRewards.h"

using tb::HomeServer;
using tb::IQOf;
using tb::StoreSeed;
using tb::WorldRig;

namespace {

using tb::shots::glContextPossible;
using tb::shots::Png;

// Size of the pictures in pixels. Sample points are given in canvas coordinates instead, and
// atCanvas maps them onto the picture.
constexpr int kW = 540, kH = 960;

// A point inside the element near its lower left corner, clear of its caption.
tb::Vec2 CornerOf(tb::Component& c) {
    // Both offsets are fractions of the height, so a wide button is sampled as close to its left
    // edge as a square card. A rect at (40, 200) with height 100 gives (70, 220).
    const tb::Rect r = c.gameObject().getComponent<tb::RectTransform>()->screenRect();
    return {r.x + r.height * 0.3f, r.y + r.height * 0.2f};
}

::testing::AssertionResult Near(tb::Color a, tb::Color b) {
    // Allowed difference per channel; alpha is not compared. 0.62 against 0.70 passes, 0.62
    // against 0.75 does not. Returning an AssertionResult lets a failed EXPECT_TRUE print both
    // colours.
    const float t = 0.12f;
    if (std::fabs(a.r - b.r) < t && std::fabs(a.g - b.g) < t && std::fabs(a.b - b.b) < t)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "drawn (" << a.r << ", " << a.g << ", " << a.b << "), wanted (" << b.r << ", " << b.g
           << ", " << b.b << ")";
}

// Gives each test a folder for its pictures and skips it where no GL context can be made, since
// the drawing needs one.
class HomeShots : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!glContextPossible()) GTEST_SKIP() << "no GL context offscreen here";
        const char* out = std::getenv("TIPBOX_HOME_SHOTS");
        folder_ = out ? out : dir_.path();
    }

    // Draws the world as it stands at this moment, so a test must first let its panels settle. The
    // picture goes to the folder and is also returned for sampling.
    Png Shoot(WorldRig& w, const std::string& file) {
        return tb::shots::shoot(w.world(), folder_ + "/" + file, kW, kH);
    }

    tb::TempDir dir_{"tipbox-home-shots"};
    std::string folder_;
};

// Day 3 of a streak: the last claim was on 17 December as day 2.
StoreSeed StreakDay3(HomeServer& time, std::vector<std::pair<std::string, int>> ints) {
    ints.emplace_back("hasIQ", 2);
    ints.emplace_back("LastRewardDayNum", 2);
    return StoreSeed{std::move(ints),
                     {{"LastRewardTime", "2026-12-17T09:30:00.0000000+08:00"}},
                     [&time](tb::WorldRig::Options& o) { time.into(o); }};
}

}  // namespace

TEST_F(HomeShots, TheIQPanelOnAFreshDay) {
    HomeServer time(tb::DecemberDate(18));
    // Yesterday's counts, still stored: the new day starts them again from 0.
    WorldRig w(WorldRig::mainScene(StreakDay3(time, {{"task1CompleteLevelCount", 12},
                                                     {"task2CompleteStepCount", 480},
                                                     {"todayTask1HasClaimIQ", 1},
                                                     {"IQCount", 46}})));
    // The panel's day comes from the server, so the time must have arrived before the panel is
    // opened.
    ASSERT_TRUE(tb::WaitForServerTime(w));
    ASSERT_TRUE(w.tap("IQBtn"));
    w.seconds(0.3);
    Game& g = w.game();
    ASSERT_EQ(IQOf(g).Task1ProgressText->text, "( 0/12 )");
    Png png = Shoot(w, "iq-panel-fresh-day.png");
    // The cards are indexed from 0: [0] is day 1, already passed, [2] is day 3, today, and [5] is
    // day 6, still to come. The expected colours are read from the panel itself, so a new palette
    // there needs no change here.
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*IQOf(g).Task1DaysImageA[0])), IQOf(g).PassedColor));
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*IQOf(g).Task1DaysImageA[2])), IQOf(g).TodayColor));
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*IQOf(g).Task2DaysImageB[5])), IQOf(g).NotPassedColor));
    EXPECT_TRUE(
        Near(png.atCanvas(CornerOf(*IQOf(g).IQTask1ClaimBtn)), tb::Color(0.62f, 0.65f, 0.7f)));
}

TEST_F(HomeShots, TheIQPanelWithAClaimedTask) {
    HomeServer time(tb::DecemberDate(18));
    WorldRig w(WorldRig::mainScene(StreakDay3(
        time,
        {{"task1CompleteLevelCount", 12}, {"task2CompleteStepCount", 236}, {"IQCount", 46}})));
    ASSERT_TRUE(tb::WaitForServerTime(w));
    // The day's reset has happened already; today's counts are kept.
    w.store().setString("IQTaskResetDate", "2026-12-18");
    ASSERT_TRUE(w.tap("IQBtn"));
    w.seconds(0.3);
    // Task 1 stands at 12 of 12, so it can be claimed; task 2 is left unclaimed for comparison.
    ASSERT_TRUE(w.tap("IQTask1ClaimBtn"));
    // Counting up takes 30 x 0.3 = 9 s, so 10 s leaves a margin, and 46 + 30 gives the 76 checked
    // next.
    w.seconds(10.0);  // 30 points, one every 0.3 s
    Game& g = w.game();
    ASSERT_EQ(IQOf(g).IQCountText->text, "76");
    Png png = Shoot(w, "iq-panel-claimed.png");
    // The claim turns today's card for task 1 to the passed colour, while the same day's card for
    // task 2 keeps the colour of today. The spent claim button is grey again.
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*IQOf(g).Task1DaysImageA[2])), IQOf(g).PassedColor));
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*IQOf(g).Task2DaysImageA[2])), IQOf(g).TodayColor));
    EXPECT_TRUE(
        Near(png.atCanvas(CornerOf(*IQOf(g).IQTask1ClaimBtn)), tb::Color(0.62f, 0.65f, 0.7f)));
}

TEST_F(HomeShots, TheHomeScreenAtLevel9WithItsButtons) {
    HomeServer server(tb::DecemberDate(18));
    // The version equals the app's own, which the update button requires as well as showUpdate.
    server.serveSettings(R"({"version": "0.1.0", "showUpdate": true, "showMore": true})");
    WorldRig w(
        WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 9}, {"hasIQ", 2}, {"hasSkin", 2}},
                                      {},
                                      [&server](tb::WorldRig::Options& o) { server.into(o); }}));
    ASSERT_TRUE(server.waitForSettings(w));
    // The update and more-games buttons appear 3 s after the start, so the picture has to wait for
    // them.
    w.seconds(3.5);
    ASSERT_TRUE(w.isShown("UpdateBtn"));
    ASSERT_TRUE(w.isShown("MoreBtn"));
    // From level 8 on a load shows either rate or share at random, so the test takes whichever is
    // up.
    tb::GameObject* home =
        w.world().findAny(w.isShown("HomeUIRateBtn") ? "HomeUIRateBtn" : "HomeUIShareBtn");
    ASSERT_TRUE(w.isShown(home->name()));
    Png png = Shoot(w, "home-level9.png");
    const tb::Rect r = home->getComponent<tb::RectTransform>()->screenRect();
    const tb::Color face = home->getComponent<tb::Image>()->color;
    // Sampled near the right edge at half height, and compared with the button's own image colour
    // because either button may be the one drawn.
    EXPECT_TRUE(Near(png.atCanvas({r.x + r.width - r.height * 0.3f, r.y + r.height * 0.5f}), face));
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*w.shown("MoreBtn")->getComponent<tb::Button>())),
                     tb::Color(0.95f, 0.45f, 0.6f)));
}

TEST_F(HomeShots, TheRatePanelAndTheSkipButton) {
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"UIShowLevelCount", 9}, {"hasIQ", 2}, {"hasSkin", 2}}, {}, {}}));
    w.seconds(1.0);
    // The game never opens the rate panel by itself; the skip button needs a video ready.
    w.world().findAny("HomeUIRateBtn")->hide();
    w.world().findAny("HomeUIShareBtn")->hide();
    // Shown by hand in place of rate and share, as in play, where the skip button takes over from
    // them.
    w.world().findAny("HomeUISkipBtn")->show();
    w.world().findAny("RateUI")->show();
    Png png = Shoot(w, "rate-panel.png");
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*w.shown("RateBtn")->getComponent<tb::Button>())),
                     tb::Color(0.35f, 0.75f, 0.4f)));
    EXPECT_TRUE(Near(png.atCanvas(CornerOf(*w.shown("CloseRateBtn")->getComponent<tb::Button>())),
                     tb::Color(0.62f, 0.65f, 0.7f)));
}
