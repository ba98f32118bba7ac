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

void SetColor(std::vector<Image*>& strip, int k, const Color& color) {
    if (k >= 0 && k < static_cast<int>(strip.size()) && strip[static_cast<std::size_t>(k)])
        strip[static_cast<std::size_t>(k)]->color = color;
}

std::string ProgressText(int count, int goal) {
    return "( " + std::to_string(count < goal ? count : goal) + "/" + std::to_string(goal) + " )";
}

}  // namespace

int Game::TodayStripIndex() const {
    // Today's entry of the strips; -1 while the streak day is unknown (no server time yet).
    const MyDailyRewards* daily = DailyRewards();
    const int d = daily ? daily->CurrentRewardDayNum : 0;
    return d >= 1 && d <= static_cast<int>(Task1DaysImageA.size()) ? d - 1 : -1;
}

int Game::ClaimReward() const {
    const MyDailyRewards* daily = DailyRewards();
    const int d = daily ? daily->CurrentRewardDayNum : 0;
    return d >= 1 && d <= 7 ? 10 * d : 0;
}

void Game::ReadIQTaskData() {
    // Read at creation too, so a pass or a move after a restart adds to the day's stored count.
    Store& store = world().store();
    task1CompleteLevelCount = store.getInt("task1CompleteLevelCount", task1CompleteLevelCount);
    task2CompleteStepCount = store.getInt("task2CompleteStepCount", task2CompleteStepCount);
    todayTask1HasClaimIQ = store.getInt("todayTask1HasClaimIQ", todayTask1HasClaimIQ);
    todayTask2HasClaimIQ = store.getInt("todayTask2HasClaimIQ", todayTask2HasClaimIQ);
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
        store.setInt("task1CompleteLevelCount", task1CompleteLevelCount);
        store.setInt("task2CompleteStepCount", task2CompleteStepCount);
        store.setInt("todayTask1HasClaimIQ", 0);
        store.setInt("todayTask2HasClaimIQ", 0);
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
    store.setInt(which == 1 ? "task1CompleteLevelCount" : "task2CompleteStepCount", count);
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
    if (IQTipsUI && IQTipsUI->shown()) {
        // The first opening after the feature was unlocked starts both tasks afresh.
        IQTipsUI->hide();
        task1CompleteLevelCount = 0;
        task2CompleteStepCount = 0;
        store.setInt("task1CompleteLevelCount", 0);
        store.setInt("task2CompleteStepCount", 0);
        store.setInt(kTask1OfflineKey, 0);
        store.setInt(kTask2OfflineKey, 0);
    }
    UpdateIQUIShow();
    if (IQUI) IQUI->show();
    hasIQ = 2;
    store.setInt("hasIQ", hasIQ);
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
    ReadIQTaskData();

    const int last = daily ? daily->LastRewardDayNum : 0;
    for (int k = 0; k < static_cast<int>(Task1DaysImageA.size()); ++k) {
        const Color& c = k + 1 <= last ? PassedColor : NotPassedColor;
        SetColor(Task1DaysImageA, k, c);
        SetColor(Task1DaysImageB, k, c);
        SetColor(Task2DaysImageA, k, c);
        SetColor(Task2DaysImageB, k, c);
    }

    const int t = TodayStripIndex();
    auto task = [&](int count, int goal, int claimed, std::vector<Image*>& a,
                    std::vector<Image*>& b, Button* claim, Text* claimText, Text* progress) {
        const bool reached = count >= goal;
        const Color& c = reached && claimed ? PassedColor : TodayColor;
        SetColor(a, t, c);
        SetColor(b, t, c);
        if (claim) claim->interactable = reached && !claimed;
        if (claimText) claimText->text = reached && claimed ? "Received" : "Claim";
        if (progress) progress->text = ProgressText(count, goal);
    };
    task(task1CompleteLevelCount, kTask1Goal, todayTask1HasClaimIQ, Task1DaysImageA,
         Task1DaysImageB, IQTask1ClaimBtn, IQTask1ClaimText, Task1ProgressText);
    task(task2CompleteStepCount, kTask2Goal, todayTask2HasClaimIQ, Task2DaysImageA, Task2DaysImageB,
         IQTask2ClaimBtn, IQTask2ClaimText, Task2ProgressText);

    if (IQCountText) IQCountText->text = std::to_string(IQCount);
}

void Game::ClaimTask(int which) {
    PlayClip(ButtonClip);
    std::vector<Image*>& a = which == 1 ? Task1DaysImageA : Task2DaysImageA;
    std::vector<Image*>& b = which == 1 ? Task1DaysImageB : Task2DaysImageB;
    Button* claim = which == 1 ? IQTask1ClaimBtn : IQTask2ClaimBtn;
    Text* claimText = which == 1 ? IQTask1ClaimText : IQTask2ClaimText;
    int& claimed = which == 1 ? todayTask1HasClaimIQ : todayTask2HasClaimIQ;

    // The day's card turns to its edge, takes the done colour and turns on to a full turn.
    const int t = TodayStripIndex();
    if (t >= 0 && t < static_cast<int>(a.size()) && a[static_cast<std::size_t>(t)]) {
        Image* cardA = a[static_cast<std::size_t>(t)];
        Image* cardB =
            b.size() > static_cast<std::size_t>(t) ? b[static_cast<std::size_t>(t)] : nullptr;
        Color passed = PassedColor;
        tween::rotateLocalBy(cardA->transform(), {0, -90, 0}, 0.2f)
            .setName("IQDayCardTurn")
            .onComplete([cardA, cardB, passed] {
                cardA->color = passed;
                if (cardB) cardB->color = passed;
                tween::rotateLocalBy(cardA->transform(), {0, -270, 0}, 0.6f)
                    .setName("IQDayCardTurn");
            });
    }

    if (claim) claim->interactable = false;
    if (claimText) claimText->text = "Received";
    claimed = 1;
    world().store().setInt(which == 1 ? "todayTask1HasClaimIQ" : "todayTask2HasClaimIQ", 1);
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
        if (IQCountText) {
            IQCountText->text = std::to_string(IQCount);
            Transform& pulse = IQCountText->transform();
            tween::scaleTo(pulse, 1.5f, 0.2f).onComplete([&pulse] {
                tween::scaleTo(pulse, 1.0f, 0.1f);
            });
        }
    }
    world().store().setInt("IQCount", IQCount);
    if (IQRankBtn) {
        Transform& rank = IQRankBtn->transform();
        tween::scaleTo(rank, 2.0f, 0.2f).onComplete([&rank] { tween::scaleTo(rank, 1.0f, 0.2f); });
    }
    PlayClip(WinClip);
}

void Game::OnClickCloseIQUIBtn() {
    PlayClip(ButtonClip);
    if (IQUI) IQUI->hide();
    MyData::ReleaseTouch();
}

void Game::OnClickIQRankBtn() {
    PlayClip(ButtonClip);
    world().gameServices().showLeaderboardUI(LeaderboardId());
}
