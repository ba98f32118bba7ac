// The IQ panel and its daily tasks on the real main scene: the first opening after the unlock,
// progress at the goals, claims with their count-up, the new-day reset against a loopback time
// server, counts kept over a restart, and a claim while the streak day is unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "kits/local_game_services.h"
#include "kits/sqlite_store.h"
#include "tests/support/kits_rig.h"
#include "time/MyDailyRewards.h"

using namespace tb;
using tb::Color;

namespace {

using Ints = std::vector<std::pair<std::string, int>>;
using Texts = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kYesterdayLogin = "2026-12-17T09:30:00.0000000+08:00";
constexpr const char* kTodayLogin = "2026-12-18T08:05:00.0000000+08:00";

// The main scene fetching its time from the server; 18 December unless told otherwise.
std::unique_ptr<WorldRig> Open(HomeServer& time, Ints ints, Texts texts = {}) {
    return std::make_unique<WorldRig>(WorldRig::mainScene(StoreSeed{
        std::move(ints), std::move(texts), [&time](tb::WorldRig::Options& o) { time.into(o); }}));
}

// Day 3 of a streak: the last claim was yesterday, as day 2; today's reset has happened.
Texts StreakDay3() {
    return {{"LastRewardTime", "2026-12-17T21:00:00.0000000+08:00"},
            {"IQTaskResetDate", "2026-12-18"}};
}

bool SameColor(Color a, Color b) {
    return std::fabs(a.r - b.r) < 1e-4f && std::fabs(a.g - b.g) < 1e-4f &&
           std::fabs(a.b - b.b) < 1e-4f;
}

}  // namespace

TEST(IQPanel, TheFirstPressAfterTheUnlockStartsBothTasksAfresh) {
    HomeServer time(DecemberDate(18));
    // Counts left from before the feature was open are not today's tasks.
    auto w =
        Open(time, {{"hasIQ", 1}, {"task1CompleteLevelCount", 5}, {"task2CompleteStepCount", 77}});
    ASSERT_TRUE(WaitForServerTime(*w));
    Game& g = w->game();
    ASSERT_TRUE(w->isShown("IQTipsUI"));
    EXPECT_FALSE(MyData::CanTouch);

    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_FALSE(w->isShown("IQTipsUI"));
    EXPECT_TRUE(w->isShown("IQUI"));
    EXPECT_EQ(w->storedInt("task1CompleteLevelCount"), 0);
    EXPECT_EQ(w->storedInt("task2CompleteStepCount"), 0);
    EXPECT_EQ(w->storedInt("hasIQ"), 2);
    EXPECT_EQ(IQOf(g).IQCountText->text, "10");
    EXPECT_EQ(IQOf(g).Task1ProgressText->text, "( 0/12 )");
    EXPECT_EQ(IQOf(g).Task2ProgressText->text, "( 0/500 )");
    EXPECT_FALSE(IQOf(g).IQTask1ClaimBtn->interactable);
    EXPECT_FALSE(IQOf(g).IQTask2ClaimBtn->interactable);
    EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, "Claim");

    // Swipes wait until the panel is closed.
    const tb::Vec3 before = w->player().transform().position();
    w->swipe("R");
    w->seconds(1.0);
    EXPECT_EQ(w->player().transform().position(), before);
    ASSERT_TRUE(w->tap("CloseIQUIBtn"));
    EXPECT_FALSE(w->isShown("IQUI"));
    EXPECT_TRUE(MyData::CanTouch);
}

TEST(IQPanel, ProgressStopsAtTheGoalAndOnlyTheGoalEnablesTheClaim) {
    HomeServer time(DecemberDate(18));
    auto w = Open(time, {{"hasIQ", 2}}, {{"IQTaskResetDate", "2026-12-18"}});
    ASSERT_TRUE(WaitForServerTime(*w));
    Game& g = w->game();
    struct Case {
        int levels, moves;
        const char *task1, *task2;
        bool claim1, claim2;
    } cases[] = {
        {0, 0, "( 0/12 )", "( 0/500 )", false, false},
        {11, 499, "( 11/12 )", "( 499/500 )", false, false},
        {12, 500, "( 12/12 )", "( 500/500 )", true, true},
        {13, 777, "( 12/12 )", "( 500/500 )", true, true},  // a 13th pass still shows 12/12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task1);
        w->store().setInt("task1CompleteLevelCount", c.levels);
        w->store().setInt("task2CompleteStepCount", c.moves);
        ASSERT_TRUE(w->tap("IQBtn"));
        EXPECT_EQ(IQOf(g).Task1ProgressText->text, c.task1);
        EXPECT_EQ(IQOf(g).Task2ProgressText->text, c.task2);
        EXPECT_EQ(IQOf(g).IQTask1ClaimBtn->interactable, c.claim1);
        EXPECT_EQ(IQOf(g).IQTask2ClaimBtn->interactable, c.claim2);
        // Today's cards (day 1 of a fresh streak) stay in today's colour until a claim.
        EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[0]->color, IQOf(g).TodayColor));
        EXPECT_TRUE(SameColor(IQOf(g).Task2DaysImageB[0]->color, IQOf(g).TodayColor));
        EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[1]->color, IQOf(g).NotPassedColor));
        ASSERT_TRUE(w->tap("CloseIQUIBtn"));
    }
}

TEST(IQPanel, AClaimOnStreakDay3CountsUpThirtyPointsOneEvery300Ms) {
    HomeServer time(DecemberDate(18));
    auto w = Open(
        time,
        {{"hasIQ", 2}, {"IQCount", 46}, {"LastRewardDayNum", 2}, {"task1CompleteLevelCount", 12}},
        StreakDay3());
    ASSERT_TRUE(WaitForServerTime(*w));
    Game& g = w->game();
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[1]->color,
                          IQOf(g).PassedColor));  // days 1 and 2 done
    EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[2]->color, IQOf(g).TodayColor));
    ASSERT_TRUE(IQOf(g).IQTask1ClaimBtn->interactable);

    ASSERT_TRUE(w->tap("IQTask1ClaimBtn"));
    // At once: the claim is recorded and cannot be made again.
    EXPECT_FALSE(IQOf(g).IQTask1ClaimBtn->interactable);
    EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, "Received");
    EXPECT_EQ(w->storedInt("todayTask1HasClaimIQ"), 0 + 1);
    EXPECT_FALSE(w->tap("IQTask1ClaimBtn"));

    // The day card turns to its edge in 0.2 s, then takes the done colour.
    tb::Image& card = *IQOf(g).Task1DaysImageA[2];
    w->seconds(0.1);
    EXPECT_LT(card.transform().localRotation().w, 0.999f);
    EXPECT_TRUE(SameColor(card.color, IQOf(g).TodayColor));
    w->seconds(0.15);
    EXPECT_TRUE(SameColor(card.color, IQOf(g).PassedColor));
    EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageB[2]->color, IQOf(g).PassedColor));
    EXPECT_EQ(IQOf(g).IQCountText->text, "46");
    w->seconds(0.1);  // 0.35 s after the claim
    EXPECT_EQ(IQOf(g).IQCountText->text, "47");
    w->seconds(2.7);  // 3.05 s
    EXPECT_EQ(IQOf(g).IQCountText->text, "56");
    w->seconds(5.8);  // 8.85 s: 29 points, nothing stored yet
    EXPECT_EQ(IQOf(g).IQCountText->text, "75");
    EXPECT_EQ(w->storedInt("IQCount"), 46);
    w->seconds(0.2);
    EXPECT_EQ(IQOf(g).IQCountText->text, "76");
    EXPECT_EQ(w->storedInt("IQCount"), 76);
    EXPECT_EQ(g.IQCount, 76);
    // A full turn in all: the card faces the player again.
    EXPECT_NEAR(std::fabs(card.transform().localRotation().w), 1.0f, 1e-3f);

    // The claim made today a day of the streak: tomorrow's claim is worth 40.
    EXPECT_EQ(w->storedInt("LastRewardDayNum"), 3);
    EXPECT_EQ(w->storedText("LastRewardTime").substr(0, 10), "2026-12-18");

    // Opening the panel again the same day keeps the claim.
    ASSERT_TRUE(w->tap("CloseIQUIBtn"));
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, "Received");
    EXPECT_FALSE(IQOf(g).IQTask1ClaimBtn->interactable);
    EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[2]->color, IQOf(g).PassedColor));
    EXPECT_TRUE(SameColor(IQOf(g).Task2DaysImageA[2]->color, IQOf(g).TodayColor));
}

TEST(IQPanel, TwoQuickClaimsCountUpSideBySideAndBothAdd) {
    HomeServer time(DecemberDate(18));
    auto w = Open(time,
                  {{"hasIQ", 2},
                   {"IQCount", 46},
                   {"LastRewardDayNum", 2},
                   {"task1CompleteLevelCount", 12},
                   {"task2CompleteStepCount", 500}},
                  StreakDay3());
    ASSERT_TRUE(WaitForServerTime(*w));
    Game& g = w->game();
    ASSERT_TRUE(w->tap("IQBtn"));
    ASSERT_TRUE(w->tap("IQTask1ClaimBtn"));
    ASSERT_TRUE(w->tap("IQTask2ClaimBtn"));
    w->seconds(3.0);
    EXPECT_EQ(g.runningSequenceCount("StartAddIQInIQUI"), 2);
    w->seconds(6.5);
    EXPECT_EQ(g.runningSequenceCount("StartAddIQInIQUI"), 0);
    EXPECT_EQ(IQOf(g).IQCountText->text, "106");
    EXPECT_EQ(w->storedInt("IQCount"), 106);
    EXPECT_EQ(w->storedInt("todayTask2HasClaimIQ"), 1);
}

TEST(IQPanel, WithoutAStreakDayNoCardIsTodayAndAClaimIsWorthNothing) {
    // No web: the time never comes, so today's streak day is 0.
    WorldRig w(
        WorldRig::mainScene(StoreSeed{{{"hasIQ", 2}, {"task1CompleteLevelCount", 12}}, {}, {}}));
    w.seconds(0.5);
    Game& g = w.game();
    ASSERT_TRUE(w.tap("IQBtn"));
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(SameColor(IQOf(g).Task1DaysImageA[k]->color, IQOf(g).NotPassedColor)) << k;
        EXPECT_TRUE(SameColor(IQOf(g).Task2DaysImageB[k]->color, IQOf(g).NotPassedColor)) << k;
    }
    ASSERT_TRUE(IQOf(g).IQTask1ClaimBtn->interactable);
    ASSERT_TRUE(w.tap("IQTask1ClaimBtn"));
    EXPECT_EQ(w.storedInt("todayTask1HasClaimIQ"), 1);
    EXPECT_EQ(w.storedInt("IQCount"), 10);  // at once, with nothing to count
    w.seconds(1.0);
    EXPECT_EQ(g.IQCount, 10);
    EXPECT_EQ(w.storedInt("LastRewardDayNum"), -999);  // no streak day recorded without a time
}

// The tasks start again from 0 on a new calendar day, whichever evaluation saw the day first,
// and only then.
TEST(IQPanel, ANewCalendarDayResetsTheTasksWhoeverSawItFirst) {
    struct Case {
        const char* name;
        const char* storedLogin;  // the last login stamped
        const char* lastReset;    // the server date of the last reset
        bool reset;
    } cases[] = {
        // The start-up fetch made the day's login evaluation; the panel's own finds no new day.
        {"start-up fetch first", kYesterdayLogin, "2026-12-17", true},
        // An earlier run today stamped the login before the panel was ever opened.
        {"an earlier run today", kTodayLogin, "2026-12-17", true},
        {"same day", kTodayLogin, "2026-12-18", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeServer time(DecemberDate(18));
        auto w = Open(time,
                      {{"hasIQ", 2},
                       {"task1CompleteLevelCount", 12},
                       {"task2CompleteStepCount", 321},
                       {"todayTask1HasClaimIQ", 1},
                       {"todayTask2HasClaimIQ", 0}},
                      {{"LastLoginTime", c.storedLogin}, {"IQTaskResetDate", c.lastReset}});
        ASSERT_TRUE(WaitForServerTime(*w));
        Game& g = w->game();
        ASSERT_TRUE(w->tap("IQBtn"));
        EXPECT_FALSE(DailyRewards(*w).IsNewDay);  // the panel's evaluation never sees it
        EXPECT_EQ(IQOf(g).Task1ProgressText->text, c.reset ? "( 0/12 )" : "( 12/12 )");
        EXPECT_EQ(IQOf(g).Task2ProgressText->text, c.reset ? "( 0/500 )" : "( 321/500 )");
        EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, c.reset ? "Claim" : "Received");
        EXPECT_EQ(w->storedInt("task1CompleteLevelCount"), c.reset ? 0 : 12);
        EXPECT_EQ(w->storedInt("todayTask1HasClaimIQ"), c.reset ? 0 : 1);
        EXPECT_EQ(w->storedText("IQTaskResetDate"), "2026-12-18");

        // A move today, then the panel again: nothing more is reset.
        ASSERT_TRUE(w->tap("CloseIQUIBtn"));
        ASSERT_TRUE(w->swipe("R"));
        w->seconds(1.0);
        ASSERT_TRUE(w->tap("IQBtn"));
        EXPECT_EQ(IQOf(g).Task2ProgressText->text, c.reset ? "( 1/500 )" : "( 322/500 )");
    }
}

TEST(IQPanel, OpenedBeforeTheTimeHasComeThePanelKeepsTheCountsUntilItKnowsTheDay) {
    HomeServer time(DecemberDate(18));
    time.delay(std::chrono::milliseconds(400));
    auto w =
        Open(time, {{"hasIQ", 2}, {"task1CompleteLevelCount", 12}, {"todayTask1HasClaimIQ", 1}},
             {{"LastLoginTime", kYesterdayLogin}, {"IQTaskResetDate", "2026-12-17"}});
    Game& g = w->game();
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_FALSE(DailyRewards(*w).isInitialized);
    // The design's evaluation reports a new day against the unknown time; nothing is reset on it.
    EXPECT_EQ(IQOf(g).Task1ProgressText->text, "( 12/12 )");
    EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, "Received");
    ASSERT_TRUE(WaitForServerTime(*w));
    ASSERT_TRUE(w->tap("CloseIQUIBtn"));
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_EQ(IQOf(g).Task1ProgressText->text, "( 0/12 )");
    EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, "Claim");
}

TEST(IQPanel, ARestartKeepsTheDaysCountsAndAddsToThem) {
    HomeServer time(DecemberDate(18));
    auto w = Open(time, {{"hasIQ", 2}}, {{"IQTaskResetDate", "2026-12-18"}});
    ASSERT_TRUE(WaitForServerTime(*w));
    ASSERT_TRUE(w->swipe("R"));
    w->seconds(1.0);
    ASSERT_EQ(w->storedInt("task2CompleteStepCount"), 1);

    // After a restart, a move before the panel was ever opened adds to the stored count.
    w->reopen();
    ASSERT_TRUE(WaitForServerTime(*w));
    ASSERT_TRUE(w->swipe("R"));
    w->seconds(1.0);
    EXPECT_EQ(w->storedInt("task2CompleteStepCount"), 2);
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_EQ(IQOf(w->game()).Task2ProgressText->text, "( 2/500 )");
}

TEST(IQPanel, TheScoreGoesToTheLeaderboardAndTheRankButtonOpensIt) {
    tb::LocalGameServices services;
    HomeServer time(DecemberDate(18));
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"hasIQ", 2}, {"IQCount", 46}}, {}, [&](tb::WorldRig::Options& o) {
                      time.into(o);
                      o.kits.gameServices = &services;
                  }}));
    ASSERT_TRUE(WaitForServerTime(w));
    ASSERT_TRUE(w.tap("IQBtn"));
    const std::string board = w.world().settings().getString("leaderboardId");
    ASSERT_FALSE(board.empty());
    ASSERT_TRUE(services.board(board).latest.has_value());
    EXPECT_EQ(services.board(board).latest->score, 46);

    ASSERT_TRUE(w.tap("IQRankBtn"));
    ASSERT_NE(services.shownPanel(), nullptr);
    EXPECT_EQ(services.shownPanel()->name(), "LeaderboardPanel");
}

TEST(IQPanel, TwelvePassesInADayReachTheGoalAndAThirteenthStaysAtIt) {
    HomeServer time(DecemberDate(18));
    auto w = Open(time, {{"hasIQ", 2}, {"hasSkin", 2}, {"UIShowLevelCount", 13}},
                  {{"IQTaskResetDate", "2026-12-18"}});
    ASSERT_TRUE(WaitForServerTime(*w));
    Game& g = w->game();
    auto passOne = [&] {
        // Ordinary levels only: a special one is stepped over by loading the next.
        if (g.UIShowLevelCount % 6 == 0) g.LoadLevel(++g.UIShowLevelCount);
        const int before = w->passes();
        ASSERT_TRUE(w->playCurrentLevel()) << "level " << g.UIShowLevelCount;
        ASSERT_EQ(w->passes(), before + 1);
        w->seconds(1.2);
        ASSERT_TRUE(w->tap("NextLevelBtn"));
        w->seconds(1.6);
    };
    for (int pass = 1; pass <= 12; ++pass) {
        passOne();
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(w->storedInt("task1CompleteLevelCount"), 12);
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_EQ(IQOf(g).Task1ProgressText->text, "( 12/12 )");
    EXPECT_TRUE(IQOf(g).IQTask1ClaimBtn->interactable);
    ASSERT_TRUE(w->tap("CloseIQUIBtn"));

    passOne();
    EXPECT_EQ(w->storedInt("task1CompleteLevelCount"), 13);
    ASSERT_TRUE(w->tap("IQBtn"));
    EXPECT_EQ(IQOf(g).Task1ProgressText->text, "( 12/12 )");
    EXPECT_TRUE(IQOf(g).IQTask1ClaimBtn->interactable);
}

// The day a pass or a move belongs to is decided when it is made: one made on a day later than
// the last reset resets the tasks first, so opening the panel afterwards finds today's counts.
// Counted before the server time has come, they wait for it and then belong to its day.
TEST(IQPanel, TodaysCountsMadeBeforeThePanelOpensAreKept) {
    struct Case {
        const char* name;
        const char* lastReset;
        bool offline;      // the counts are made before the server time has come
        int task1, task2;  // then shown on the panel
        const char* claim1;
    } cases[] = {
        {"a new day", "2026-12-17", false, 1, 2, "Claim"},
        {"the same day", "2026-12-18", false, 12, 323, "Received"},
        {"a new day, counted offline", "2026-12-17", true, 1, 2, "Claim"},
        {"the same day, counted offline", "2026-12-18", true, 12, 323, "Received"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeServer time(DecemberDate(18));
        if (c.offline) time.delay(std::chrono::milliseconds(1500));
        // Yesterday's (or today's earlier) counts and claim in the store.
        auto w = Open(time,
                      {{"hasIQ", 2},
                       {"task1CompleteLevelCount", 12},
                       {"task2CompleteStepCount", 321},
                       {"todayTask1HasClaimIQ", 1}},
                      {{"LastLoginTime", kYesterdayLogin}, {"IQTaskResetDate", c.lastReset}});
        Game& g = w->game();
        if (!c.offline) {
            ASSERT_TRUE(WaitForServerTime(*w));
        }
        // Level 1: two moves to the right, and the pass.
        ASSERT_TRUE(w->playCurrentLevel());
        ASSERT_EQ(DailyRewards(*w).isInitialized, !c.offline);
        w->seconds(1.2);
        ASSERT_TRUE(w->tap("NextLevelBtn"));
        w->seconds(1.6);
        if (c.offline) {
            ASSERT_TRUE(WaitForServerTime(*w));
        }
        ASSERT_TRUE(w->tap("IQBtn"));
        EXPECT_EQ(IQOf(g).Task1ProgressText->text,
                  "( " + std::to_string(std::min(c.task1, 12)) + "/12 )");
        EXPECT_EQ(IQOf(g).Task2ProgressText->text, "( " + std::to_string(c.task2) + "/500 )");
        EXPECT_EQ(IQOf(g).IQTask1ClaimText->text, c.claim1);
        EXPECT_EQ(w->storedInt("task1CompleteLevelCount"), c.task1 == 12 ? 13 : c.task1);
        EXPECT_EQ(w->storedInt("task2CompleteStepCount"), c.task2);
        EXPECT_EQ(w->storedText("IQTaskResetDate"), "2026-12-18");
        // Closed and opened again: still the same.
        ASSERT_TRUE(w->tap("CloseIQUIBtn"));
        ASSERT_TRUE(w->tap("IQBtn"));
        EXPECT_EQ(IQOf(w->game()).Task2ProgressText->text,
                  "( " + std::to_string(c.task2) + "/500 )");
    }
}
