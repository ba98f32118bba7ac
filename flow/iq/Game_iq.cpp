// The IQ score and the two daily tasks: the IQ panel, its claims with the card turn and the
// count-up, the new-day reset, the leaderboard report and the rank button.
#include <string>

#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/game_services.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "services/Ads.h"
#include "time/MyDailyRewards.h"

using namespace tb;

namespace {

constexpr int kTask1Goal = 12;   // levels passed today
constexpr int kTask2Goal = 500;  // legal moves today
// The server date ("2026-12-18") of the last reset of the daily tasks.
constexpr const char* kTaskResetDateKey = "IQTaskResetDate";
// Counts made while the day was unknown (no server time yet): they belong to the day the time
// then tells, so a reset on its arrival keeps them.
constexpr const char* kTask1OfflineKey = "task1OfflineCount";
constexpr const char* kTask2OfflineKey = "task2OfflineCount";
constexpr const char* kLeaderboardIdSetting = "leaderboardId";

MyDailyRewards* DailyRewards() {
    return Ads::instance ? Ads::instance->myDailyRewards : nullptr;
}

// A time obtained from the server; a header that did not read leaves the minimum date-time.
bool KnowsToday(const MyDailyRewards* daily) {
    return daily && daily->isInitialized && daily->NowDateTime.year() > 1;
}

std::string DateKey(const DateTime& t) {
    auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return std::to_string(t.year()) + "-" + two(t.month()) + "-" + two(t.day());
}

std::string ProgressText(int count, int goal) {
    return "( " + std::to_string(count < goal ? count : goal) + "/" + std::to_string(goal) + " )";
}

}  // namespace

int Game::TodayStripIndex() const {
    // Today's entry of the strips; -1 while the streak day is unknown (no server time yet).
    const MyDailyRewards* daily = DailyRewards();
    const int d = daily ? daily->CurrentRewardDayNum : 0;
    return d >= 1 && d <= iqPanel_->StripDays() ? d - 1 : -1;
}

int Game::ClaimReward() const {
    const MyDailyRewards* daily = DailyRewards();
    const int d = daily ? daily->CurrentRewardDayNum : 0;
    return d >= 1 && d <= 7 ? 10 * d : 0;
}

void Game::SettleTaskDay() {
    MyDailyRewards* daily = DailyRewards();
    if (!KnowsToday(daily)) return;
    Store& store = world().store();
    const std::string today = DateKey(daily->NowDateTime);
    const int offline1 = store.getInt(kTask1OfflineKey, 0);
    const int offline2 = store.getInt(kTask2OfflineKey, 0);
    // The keys are "YYYY-MM-DD", so they compare as dates; an empty key is before every day.
    if (today > store.getString(kTaskResetDateKey, "")) {
        // A day later than the last reset: the tasks start again, with the offline counts.
        task1CompleteLevelCount = offline1;
        task2CompleteStepCount = offline2;
        todayTask1HasClaimIQ = 0;
        todayTask2HasClaimIQ = 0;
        WriteStored(store, task1CompleteLevelCount);
        WriteStored(store, task2CompleteStepCount);
        WriteStored(store, todayTask1HasClaimIQ);
        WriteStored(store, todayTask2HasClaimIQ);
        store.setString(kTaskResetDateKey, today);
    }
    // On the same day the offline counts are in the counters already.
    if (offline1 != 0) store.setInt(kTask1OfflineKey, 0);
    if (offline2 != 0) store.setInt(kTask2OfflineKey, 0);
}

void Game::CountDailyTask(int which) {
    SettleTaskDay();
    Store& store = world().store();
    int& count = which == 1 ? task1CompleteLevelCount : task2CompleteStepCount;
    count += 1;
    WriteStored(store, count);
    if (!KnowsToday(DailyRewards())) {
        const char* offline = which == 1 ? kTask1OfflineKey : kTask2OfflineKey;
        store.setInt(offline, store.getInt(offline, 0) + 1);
    }
}

void Game::UncountStep() {
    // Undo takes back a move counted a moment ago, on the same day and the same way.
    if (task2CompleteStepCount <= 0) return;
    Store& store = world().store();
    --task2CompleteStepCount;
    store.setInt("task2CompleteStepCount", task2CompleteStepCount);
    if (!KnowsToday(DailyRewards())) {
        const int offline = store.getInt(kTask2OfflineKey, 0);
        if (offline > 0) store.setInt(kTask2OfflineKey, offline - 1);
    }
}

std::string Game::LeaderboardId() const {
    return world().settings().getString(kLeaderboardIdSetting);
}

void Game::OnClickIQBtn() {
    PlayClip(ButtonClip);
    Store& store = world().store();
    if (hud_->FeatureTipShown(Hud::Feature::IQ)) {
        // The first opening after the feature was unlocked starts both tasks afresh.
        hud_->ShowFeatureTip(Hud::Feature::IQ, false);
        task1CompleteLevelCount = 0;
        task2CompleteStepCount = 0;
        WriteStored(store, task1CompleteLevelCount);
        WriteStored(store, task2CompleteStepCount);
        store.setInt(kTask1OfflineKey, 0);
        store.setInt(kTask2OfflineKey, 0);
    }
    UpdateIQUIShow();
    iqPanel_->Show();
    hasIQ = 2;
    WriteStored(store, hasIQ);
    MyData::CanTouch = false;
    // A report that fails changes nothing here.
    world().gameServices().reportScore(IQCount, LeaderboardId(), [](bool) {});
}

void Game::UpdateIQUIShow() {
    MyDailyRewards* daily = DailyRewards();
    if (daily) {
        daily->GetCurrentRewardDayNum();
        daily->GetLastLoginDateTime();
    }

    // The day's reset, if a count has not made it already (the day is decided when a count is
    // made, so opening the panel never clears what today earned); then the stored counts.
    SettleTaskDay();
    ReadStored(world().store(), Group::Tasks);

    iqPanel_->PaintStrips(daily ? daily->LastRewardDayNum : 0);
    const int t = TodayStripIndex();
    iqPanel_->ShowTask(1, t, task1CompleteLevelCount >= kTask1Goal, todayTask1HasClaimIQ != 0,
                       ProgressText(task1CompleteLevelCount, kTask1Goal));
    iqPanel_->ShowTask(2, t, task2CompleteStepCount >= kTask2Goal, todayTask2HasClaimIQ != 0,
                       ProgressText(task2CompleteStepCount, kTask2Goal));
    iqPanel_->ShowIQ(IQCount);
}

void Game::ClaimTask(int which) {
    PlayClip(ButtonClip);
    int& claimed = which == 1 ? todayTask1HasClaimIQ : todayTask2HasClaimIQ;
    iqPanel_->ShowClaimed(which, TodayStripIndex());
    claimed = 1;
    WriteStored(world().store(), which == 1 ? todayTask1HasClaimIQ : todayTask2HasClaimIQ, 1);
    RecordStreakDay();
    startSequence("StartAddIQInIQUI", StartAddIQInIQUI(ClaimReward()));
}

void Game::RecordStreakDay() {
    // A claim makes today a day of the seven-day streak, so tomorrow's claim is worth one step
    // more and the strips show the days done. Only with a known time, and once a day.
    MyDailyRewards* daily = DailyRewards();
    if (!KnowsToday(daily)) return;
    const int d = daily->CurrentRewardDayNum;
    if (d < 1 || d > 7) return;
    if (daily->LastRewardDayNum == d && daily->LastRewardDateTime.sameDate(daily->NowDateTime))
        return;
    daily->SetLastRewardDateTime();
    world().store().setInt(MyDailyRewards::LAST_REWARD_DAY_NUM, d);
    daily->GetLastRewardDateTime();
}

void Game::OnClickIQTask1ClaimBtn() {
    ClaimTask(1);
}

void Game::OnClickIQTask2ClaimBtn() {
    ClaimTask(2);
}

Sequence Game::StartAddIQInIQUI(int count) {
    while (count > 0) {
        co_await wait(0.3);
        PlayClip(GetStarClip, 0.5f);
        count -= 1;
        IQCount += 1;
        iqPanel_->PulseIQ(IQCount);
    }
    WriteStored(world().store(), IQCount);
    iqPanel_->PulseRank();
    PlayClip(WinClip);
}

void Game::OnClickCloseIQUIBtn() {
    PlayClip(ButtonClip);
    iqPanel_->Hide();
    MyData::ReleaseTouch();
}

void Game::OnClickIQRankBtn() {
    PlayClip(ButtonClip);
    world().gameServices().showLeaderboardUI(LeaderboardId());
}
